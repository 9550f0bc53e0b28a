// A loopback stand-in for an AI provider, for tests only: it speaks the three
// wire forms (chosen by the request path), answers CORS preflights as the
// real services do for page requests, records every request, and replies
// from a script. No test reaches the internet.
//
//   const provider = await startFakeProvider();
//   provider.script({ text: "续写……" }, { status: 401, json: { error: { message: "bad key" } } });
//   ... point apiEndpoint at provider.url + "/v1/chat/completions" ...
//   provider.requests  // [{ method, path, headers, body }]
//   await provider.close();
import { createServer } from "node:http";

const CORS = {
  "access-control-allow-origin": "*",
  "access-control-allow-methods": "POST, OPTIONS",
  "access-control-allow-headers": "*",
  "access-control-max-age": "600",
};

/** The success body of each wire form around one reply text. */
function successBody(path, text) {
  if (path.endsWith("/messages")) return { content: [{ type: "text", text }] };
  if (path.includes(":generateContent")) return { candidates: [{ content: { parts: [{ text }] } }] };
  return { choices: [{ message: { role: "assistant", content: text } }] };
}

/**
 * A scripted reply: `{ text }` a success of the request's form; `{ status,
 * json }` or `{ status, raw }` a reply as given; `{ hang: true }` never
 * answers; `delayMs` holds any reply back that long. Without a script every
 * request gets the text "(fake reply)".
 */
export async function startFakeProvider() {
  const queue = [];
  const requests = [];
  const hanging = new Set();
  const server = createServer((req, res) => {
    if (req.method === "OPTIONS") {
      res.writeHead(204, CORS);
      res.end();
      return;
    }
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const path = new URL(req.url ?? "/", "http://x").pathname;
      const text = Buffer.concat(chunks).toString("utf8");
      let body = text;
      try {
        body = JSON.parse(text);
      } catch {
        // kept as text
      }
      requests.push({ method: req.method, path, headers: req.headers, body });
      const reply = queue.shift() ?? { text: "(fake reply)" };
      if (reply.hang) {
        hanging.add(res);
        return;
      }
      const answer = () => {
        const status = reply.status ?? 200;
        if (reply.raw !== undefined) {
          res.writeHead(status, { ...CORS, "content-type": "text/html" });
          res.end(reply.raw);
          return;
        }
        const json = reply.json !== undefined ? reply.json : successBody(path, reply.text ?? "");
        res.writeHead(status, { ...CORS, "content-type": "application/json" });
        res.end(JSON.stringify(json));
      };
      if (reply.delayMs) setTimeout(answer, reply.delayMs);
      else answer();
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}`;
  return {
    url,
    requests,
    script: (...replies) => queue.push(...replies),
    reset: () => {
      queue.length = 0;
      requests.length = 0;
    },
    close: async () => {
      for (const res of hanging) res.destroy();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
