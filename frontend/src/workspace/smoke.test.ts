import { describe, expect, it } from "vitest";
describe("harness", () => {
  it("runs in a DOM", () => {
    document.body.innerHTML = "<p>x</p>";
    expect(document.querySelectorAll("p").length).toBe(1);
  });
});
