// The stored text of every manuscript: a small Markdown-like format with a few
// inline tags in HTML syntax. Blocks are separated by blank lines; `# `, `## `,
// `### ` start headings, `> ` lines form a quote; `**`, `*` and `==` mark bold,
// italic and the default highlight; comments, entity links, AI suggestions,
// revisions and coloured highlights are tags.
//
// The writer's own characters that the format would read as markup are
// written as HTML character references in text runs, and only those, so the
// files on disk hold the text as typed wherever they can: `<` always (a tag
// stripper would eat from it to the next `>`), `*` and `>` always (the search
// index drops every star, the counting text every star and `>`), `&` where it
// would begin a reference, `=` next to another `=`, `#` at the start of a
// line, and ASCII white space at either edge of a block (readers trim it). Other white space at a
// block's edge, such as the ideographic space of a 「　　」 indent, is written
// as itself and kept on reading. Every reader decodes the references
// (`decodeHTML`), so any text a writer types reads back unchanged; text
// written earlier with more references still reads as before.
import { decodeHTML, decodeHTMLAttribute } from "entities";
import { escapeAttributeValue } from "./htmlEscape";
import { decodeReferences, tagEnd } from "./writerText";

// A run that may begin a character reference: `&`, then name or number
// characters, then an optional `;`.
const REFERENCE_RUN = /&[#A-Za-z0-9]*;?/y;

// Whether the `&` at `at` would be read back as something else: by the
// editor's decoder or by the search index's. At the end of a text run the
// text that follows is unknown, so the `&` is written as a reference there.
function ampersandNeedsReference(text: string, at: number): boolean {
  REFERENCE_RUN.lastIndex = at;
  const run = REFERENCE_RUN.exec(text)![0];
  if (at + run.length === text.length && !run.endsWith(";")) return true;
  return decodeHTML(run) !== run || decodeReferences(run) !== run;
}

// A `=` is a marker only in a run of two or more, so a lone one stays as
// typed. At the edges of a text run its neighbour is unknown (a `==` marker
// or another run may follow), so it is written as a reference there.
function equalsNeedsReference(text: string, at: number): boolean {
  return at === 0 || at === text.length - 1 || text[at - 1] === "=" || text[at + 1] === "=";
}

function escapeTextRun(text: string): string {
  return text.replace(/[&<>*=]/g, (c, at: number) => {
    if (c === "<") return "&lt;";
    if (c === ">") return "&gt;";
    if (c === "*") return "&#42;";
    if (c === "=") return equalsNeedsReference(text, at) ? "&#61;" : "=";
    return ampersandNeedsReference(text, at) ? "&amp;" : "&";
  });
}

/**
 * Text typed straight into stored text (the plain mode), where markers and
 * tags are written as such: only an `&` that would begin a character
 * reference, with the stored text `after` it, is written as `&amp;`, so the
 * text reads back as typed.
 */
export function escapeReferenceStarts(text: string, after: string): string {
  const context = text + after.slice(0, 40);
  return text.replace(/&/g, (_c, at: number) => (ampersandNeedsReference(context, at) ? "&amp;" : "&"));
}

const reference = (run: string) => Array.from(run, (c) => `&#${c.codePointAt(0)};`).join("");

// Blocks are trimmed of ASCII white space when read, so such white space the
// writer typed at a block's start or end is written as character references
// (`&#32;`). Line feeds are breaks, not part of this.
function keepEdgeSpaces(block: string): string {
  return block.replace(/^[ \t\r\f\v]+/, reference).replace(/[ \t\r\f\v]+$/, reference);
}

// A `#` that opens a line would read as a heading prefix. No marker or tag
// begins with one, so a raw one at a line start is the writer's. `atStart`:
// whether the text itself begins a line (a paragraph does; a heading's text
// follows its prefix, a quote's lines follow `> `).
function escapeLineStarts(text: string, atStart: boolean): string {
  const lineStart = atStart ? /(^|\n|<br \/>)#/g : /(\n|<br \/>)#/g;
  return text.replace(lineStart, (_m, before: string) => before + "&#35;");
}

/** Trims ASCII white space only: other white space at the ends is the writer's. */
export function trimAscii(text: string): string {
  return text.replace(/^[ \t\n\r\f\v]+|[ \t\n\r\f\v]+$/g, "");
}

export const EMPTY_EDITOR_HTML = "<p></p>";
// A hard break that a plain line feed cannot hold: at the edge of a block,
// where trimming would drop it, or right after another break, where the two
// line feeds would split the block.
const BREAK_TAG = "<br />";

// ---------------------------------------------------------------------------
// Stored text to editor HTML

type Marker = "bold" | "italic" | "highlight";
const MARKER_TEXT: Record<Marker, string> = { bold: "**", italic: "*", highlight: "==" };
const MARKER_TAG: Record<Marker, string> = { bold: "strong", italic: "em", highlight: "mark" };

interface Opener {
  marker: Marker;
  slot: number; // index in the output of the opener's text
}

// The inline HTML of one block. Tags pass through unchanged and are opaque:
// no marker is read inside one, and a tag neither ends nor blocks a marker
// span. Markers nest; a marker that is never closed stays as text.
export function inlineMarkdownToHtml(text: string): string {
  const out: string[] = [];
  const open: Opener[] = [];
  const isOpen = (m: Marker) => open.some((o) => o.marker === m);
  const top = () => open[open.length - 1];
  const hasContent = (o: Opener) => out.length > o.slot + 1;
  const openMarker = (m: Marker) => {
    open.push({ marker: m, slot: out.length });
    out.push(MARKER_TEXT[m]);
  };
  const closeTop = () => {
    const o = open.pop()!;
    out[o.slot] = `<${MARKER_TAG[o.marker]}>`;
    out.push(`</${MARKER_TAG[o.marker]}>`);
  };

  let textStart = 0;
  const flushText = (end: number) => {
    if (end > textStart) out.push(text.slice(textStart, end).replace(/>/g, "&gt;"));
  };

  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (c === "<") {
      const end = tagEnd(text, i);
      flushText(i);
      if (end < 0) {
        out.push("&lt;");
        i += 1;
      } else {
        out.push(text.slice(i, end));
        i = end;
      }
      textStart = i;
    } else if (c === "\n") {
      flushText(i);
      out.push(BREAK_TAG);
      textStart = ++i;
    } else if (c === "*") {
      flushText(i);
      let n = 0;
      while (text[i + n] === "*") n++;
      i += n;
      textStart = i;
      while (n > 0) {
        const t = top();
        if (t && t.marker === "italic" && hasContent(t)) {
          closeTop();
          n -= 1;
        } else if (t && t.marker === "bold" && n >= 2 && hasContent(t)) {
          closeTop();
          n -= 2;
        } else if (n >= 2 && !isOpen("bold")) {
          openMarker("bold");
          n -= 2;
        } else if (!isOpen("italic")) {
          openMarker("italic");
          n -= 1;
        } else {
          out.push("*");
          n -= 1;
        }
      }
    } else if (c === "=" && text[i + 1] === "=") {
      flushText(i);
      let n = 0;
      while (text[i + n] === "=") n++;
      i += n;
      textStart = i;
      while (n >= 2) {
        const t = top();
        if (t && t.marker === "highlight" && hasContent(t)) closeTop();
        else if (!isOpen("highlight")) openMarker("highlight");
        else out.push("==");
        n -= 2;
      }
      if (n === 1) out.push("=");
    } else {
      i++;
    }
  }
  flushText(i);
  return out.join("");
}

type BlockKind = "h1" | "h2" | "h3" | "blockquote" | "p";

function classifyBlock(block: string): { kind: BlockKind; text: string } {
  if (block.startsWith("# ")) return { kind: "h1", text: block.slice(2) };
  if (block.startsWith("## ")) return { kind: "h2", text: block.slice(3) };
  if (block.startsWith("### ")) return { kind: "h3", text: block.slice(4) };
  if (block.startsWith("> ")) {
    const lines = block.split("\n").map((line) => (line.startsWith(">") ? line.slice(1).replace(/^\s/, "") : line));
    return { kind: "blockquote", text: lines.join("\n") };
  }
  return { kind: "p", text: block };
}

export function markdownToHtml(stored: string | null | undefined): string {
  if (!stored) return EMPTY_EDITOR_HTML;
  // A byte-order mark that an outside editor put before the text is no text.
  const blocks = stored
    .replace(/^\uFEFF/, "")
    .replace(/\r\n/g, "\n")
    .split(/\n{2,}/)
    .map(trimAscii)
    .filter((b) => b.length > 0);
  if (blocks.length === 0) return EMPTY_EDITOR_HTML;
  return blocks
    .map((block) => {
      const { kind, text } = classifyBlock(block);
      return `<${kind}>${inlineMarkdownToHtml(text)}</${kind}>`;
    })
    .join("");
}

// ---------------------------------------------------------------------------
// Editor HTML to stored text

function attr(el: Element, ...names: string[]): string | null {
  for (const name of names) {
    const v = el.getAttribute(name);
    if (v !== null) return v;
  }
  return null;
}

function highlightColor(el: Element): string {
  const data = el.getAttribute("data-color");
  if (data) return data;
  const style = el.getAttribute("style") ?? "";
  const m = /(?:^|;)\s*background-color\s*:\s*([^;]+)/i.exec(style);
  return m ? m[1].trim() : "";
}

function breaksAtEdgesAsTags(inner: string): string {
  return inner
    .replace(/^\n+/, (m) => BREAK_TAG.repeat(m.length))
    .replace(/\n+$/, (m) => BREAK_TAG.repeat(m.length));
}

// Inside a paragraph or heading a second line feed in a row would end the
// block, so every break after the first of a run is written as a tag.
function protectBlockBreaks(inner: string): string {
  return breaksAtEdgesAsTags(inner).replace(/\n{2,}/g, (m) => "\n" + BREAK_TAG.repeat(m.length - 1));
}

function quoteLines(inner: string): string {
  return inner
    .split("\n")
    .map((line) => (line.length === 0 ? ">" : "> " + line))
    .join("\n");
}

interface WalkContext {
  inQuote: boolean;
}

function walkChildren(node: Node, ctx: WalkContext): string {
  let s = "";
  for (let child = node.firstChild; child; child = child.nextSibling) s += walkNode(child, ctx);
  return s;
}

function walkNode(node: Node, ctx: WalkContext): string {
  if (node.nodeType === 3) return escapeTextRun((node as Text).data);
  if (node.nodeType !== 1) return "";
  const el = node as Element;
  const tag = el.localName.toLowerCase();
  const inner = () => walkChildren(el, ctx);
  switch (tag) {
    case "h1":
    case "h2":
    case "h3": {
      const text = keepEdgeSpaces(escapeLineStarts(protectBlockBreaks(inner()), false));
      if (text === "") return "";
      return "#".repeat(Number(tag[1])) + " " + text + "\n\n";
    }
    case "h4":
    case "h5":
    case "h6":
    case "pre":
    case "p":
      return paragraph(inner(), ctx);
    case "blockquote": {
      const text = keepEdgeSpaces(walkChildren(el, { inQuote: true }).replace(/^\n+|\n+$/g, ""));
      if (text === "") return "";
      return quoteLines(text) + "\n\n";
    }
    case "strong":
    case "b":
      return wrapMarker("**", inner());
    case "em":
    case "i":
      return wrapMarker("*", inner());
    case "mark": {
      const color = highlightColor(el);
      if (!color) return wrapMarker("==", inner());
      const c = escapeAttributeValue(color);
      return `<mark data-color="${c}" style="background-color: ${c}; color: inherit;">${inner()}</mark>`;
    }
    case "br":
      return "\n";
    case "comment":
      return commentTag(el, inner());
    case "entity":
      return entityTag(el, inner());
    case "ai-suggestion":
      return suggestionTag(el, inner());
    case "span":
      if (el.classList.contains("editor-comment") || el.hasAttribute("data-comment")) return commentTag(el, inner());
      if (el.classList.contains("entity-mention") || el.hasAttribute("data-entity-id")) return entityTag(el, inner());
      if (el.classList.contains("ai-suggestion") || el.hasAttribute("data-suggestion")) return suggestionTag(el, inner());
      return inner();
    case "script":
    case "style":
      return "";
    case "ins":
      return `<ins>${inner()}</ins>`;
    case "del":
      return `<del>${inner()}</del>`;
    default:
      return inner();
  }

  function paragraph(text: string, c: WalkContext): string {
    const body = c.inQuote ? breaksAtEdgesAsTags(text) : protectBlockBreaks(text);
    return keepEdgeSpaces(escapeLineStarts(body, !c.inQuote)) + "\n\n";
  }
}

// An empty bold, italic or highlight has no stored form: `****` reads as text.
function wrapMarker(marker: string, inner: string): string {
  return inner === "" ? "" : marker + inner + marker;
}

function commentTag(el: Element, inner: string): string {
  const value = attr(el, "value", "data-comment") ?? "";
  return `<comment value="${escapeAttributeValue(value)}">${inner}</comment>`;
}

function entityTag(el: Element, inner: string): string {
  const id = attr(el, "id", "data-entity-id") ?? "";
  const type = attr(el, "type", "data-entity-type") ?? "character";
  return `<entity id="${escapeAttributeValue(id)}" type="${escapeAttributeValue(type)}">${inner}</entity>`;
}

function suggestionTag(el: Element, inner: string): string {
  const value = attr(el, "value", "data-suggestion") ?? "";
  return `<ai-suggestion value="${escapeAttributeValue(value)}">${inner}</ai-suggestion>`;
}

export function htmlToStoredText(html: string): string {
  // Parsed into a detached document: nothing in it runs or loads.
  const doc = new DOMParser().parseFromString(html, "text/html");
  const stored = walkChildren(doc.body, { inQuote: false })
    .replace(/\n{3,}/g, "\n\n");
  return trimAscii(stored);
}

/**
 * One line of the writer's plain text as a stored paragraph, which reads back
 * as exactly that line: markup characters are escaped, edge spaces kept, and
 * a `#` at its start is not a heading marker. A blank line gives "".
 */
export function plainLineToStored(line: string): string {
  if (line.trim() === "") return "";
  return keepEdgeSpaces(escapeTextRun(line)).replace(/^#/, "&#35;");
}

// ---------------------------------------------------------------------------
// Readers

// One pass: a tag (from `<` to the next `>`) or a Markdown marker goes; a
// character reference is kept whole (its `#` is not a marker) and decoded.
const COUNT_REMOVALS = /<[^>]*>|(&(?:#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);?)|[#*=>~`[\]()_-]/g;

// The text that word counts are computed on: tags and Markdown markers
// removed, the writer's escaped characters decoded (and so kept).
export function plainTextForCount(stored: string | null | undefined): string {
  if (!stored) return "";
  return decodeHTML(stored.replace(COUNT_REMOVALS, (_m, reference: string | undefined) => reference ?? ""));
}

// The text the export centre compiles: deletions dropped, tags unwrapped,
// Markdown markers kept, the writer's escaped characters decoded.
export function plainTextForExport(stored: string | null | undefined): string {
  if (!stored) return "";
  const text = stored
    .replace(/<del(?=[\s>/])[\s\S]*?<\/del>/gi, "")
    .replace(/<(comment|entity|ai-suggestion|ins)(?=[\s>/])[^>]*>([\s\S]*?)<\/\1>/gi, "$2")
    .replace(/<(h[1-3]|p)(?:\s[^>\n]*)?>([^\n]*?)<\/\1>/gi, "$2\n\n")
    .replace(/<(strong|em)(?:\s[^>\n]*)?>([^\n]*?)<\/\1>/gi, "$2")
    .replace(/<mark>([^\n]*?)<\/mark>/gi, "$1")
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<[^>]*>/g, "")
    .replace(/\n{3,}/g, "\n\n");
  // Trimmed of ASCII white space before decoding: what the writer typed at
  // the edges is either escaped or not ASCII white space, so it stays.
  return decodeHTML(trimAscii(text));
}

// Stored text with every tag removed and the writer's characters decoded;
// Markdown markers stay. For readers that only want the words of a chapter.
export function storedTextWithoutTags(stored: string | null | undefined): string {
  if (!stored) return "";
  return decodeHTML(stored.replace(/<[^>]*>/g, ""));
}

// An attribute value taken out of a stored tag (for example a comment's text).
export function decodeAttributeValue(raw: string): string {
  return decodeHTMLAttribute(raw);
}
