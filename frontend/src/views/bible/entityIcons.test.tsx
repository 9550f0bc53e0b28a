// The bible draws its type icons from SVG data URLs in its style sheet; they
// must stay the drawings of the lucide icons the rest of the page uses, and
// every type, known or not, must get one.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { MapPin, Tags, User, Users, type LucideIcon } from "lucide-react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { typeClass } from "./entityIcons";

const css = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "bible.css"), "utf8");

/** The shapes of an SVG, each as its tag and drawing attributes; an opaque fill is one colour in a mask. */
function shapes(svg: Element): string[][] {
  return [...svg.children].map((shape) => [
    shape.tagName.toLowerCase(),
    ...[...shape.attributes]
      .filter((a) => a.name !== "class")
      .map((a) => `${a.name}=${a.value === "currentColor" ? "black" : a.value}`)
      .sort(),
  ]);
}

function parseSvg(markup: string): Element {
  return new DOMParser().parseFromString(markup, "image/svg+xml").documentElement;
}

/** The drawing the style sheet gives `className`'s `--type-icon`. */
function cssIcon(className: string): Element {
  const rule = new RegExp(`\\.${className} \\{\\s*--type-icon: url\\("data:image/svg\\+xml,([^"]*)"\\);`).exec(css);
  if (!rule) throw new Error(`no --type-icon for .${className}`);
  return parseSvg(decodeURIComponent(rule[1]));
}

describe("entity type icons", () => {
  it.each<[string, LucideIcon]>([
    ["character", User],
    ["location", MapPin],
    ["organization", Users],
    ["term", Tags],
  ])("%s draws lucide's icon", (type, Icon) => {
    const drawn = cssIcon(typeClass(type));
    const lucide = parseSvg(renderToStaticMarkup(<Icon />));
    for (const name of ["viewBox", "fill", "stroke-width", "stroke-linecap", "stroke-linejoin"]) {
      expect(drawn.getAttribute(name), name).toBe(lucide.getAttribute(name));
    }
    expect(shapes(drawn)).toEqual(shapes(lucide));
    expect(shapes(drawn).length).toBeGreaterThan(1);
  });

  it.each(["", "weird", "constructor", "__proto__"])("an unknown type %j takes the term's colour and icon", (type) => {
    expect(typeClass(type)).toBe("entity-type-term");
  });
});
