// Which controls of a region a writer cannot reach: run inside the page (by
// Playwright's evaluate or WebDriver's execute) with the region's selector.
// A control is out of reach when it is not wholly inside the region and the
// window, or when a point at its middle hits something else (it is covered
// or scrolled away). Controls not shown (no size, hidden, or faded out and
// taking no pointer) are left out. Each is named by its title or its text.
export function controlsOutOfReach(selector) {
  const region = document.querySelector(selector);
  if (!region) return [`no element ${selector}`];
  const box = region.getBoundingClientRect();
  const out = [];
  for (const el of region.querySelectorAll("button, select, input")) {
    const r = el.getBoundingClientRect();
    const style = getComputedStyle(el);
    if (r.width === 0 || style.visibility === "hidden" || (style.opacity === "0" && style.pointerEvents === "none")) continue;
    const name = el.title || el.textContent.trim() || el.tagName.toLowerCase();
    const inside =
      r.left >= box.left - 0.5 &&
      r.right <= box.right + 0.5 &&
      r.top >= box.top - 0.5 &&
      r.bottom <= box.bottom + 0.5 &&
      r.right <= innerWidth &&
      r.bottom <= innerHeight;
    const hit = inside && document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!inside || !(hit === el || el.contains(hit))) out.push(`${name} (${Math.round(r.left)}..${Math.round(r.right)} in ${Math.round(box.left)}..${Math.round(box.right)})`);
  }
  return out;
}
