// Yielding to the event loop between slices of a long piece of work, so
// that input, paint and timers run in between. A message to a channel of
// our own comes back as a task of its own, ahead of any clamped timer.

export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
