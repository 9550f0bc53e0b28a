import { describe, expect, it } from "vitest";
import { isFolderProject, isPathWithin, isSystemDrivePath, normalizePath } from "./paths";

describe("path helpers", () => {
  it.each([
    ["  D:\\Novels\\A\\ ", "d:/novels/a"],
    ["C:/", "c:"],
    ["\\\\Server\\Share\\书稿", "//server/share/书稿"],
    ["/home/Writer/Novels//", "/home/Writer/Novels"], // Linux paths keep their case
    ["relative\\Dir", "relative/Dir"],
  ])("normalizePath(%j) is %j", (path, expected) => {
    expect(normalizePath(path)).toBe(expected);
  });

  it.each([
    ["D:\\Novels\\A", "d:/novels/", true],
    ["D:\\Novels", "D:\\Novels", true],
    ["D:\\Novels2", "D:\\Novels", false],
    ["", "D:\\Novels", false],
    ["D:\\Novels", "  ", false],
    ["/home/a/Novels/雾港", "/home/a/Novels/", true],
    ["/home/a/novels/雾港", "/home/a/Novels", false], // case matters on Linux
    ["/home/a/Novels-old", "/home/a/Novels", false],
  ])("isPathWithin(%j, %j) is %s", (path, root, expected) => {
    expect(isPathWithin(path, root)).toBe(expected);
  });

  it.each([
    ["   c:/x", true],
    ["C:\\Users\\a", true],
    ["C:", false],
    ["D:\\x", false],
    ["/c:/x", false],
  ])("isSystemDrivePath(%j) is %s", (path, expected) => {
    expect(isSystemDrivePath(path)).toBe(expected);
  });

  it.each([
    ["/home/a/雾港", true],
    ["D:\\小说", true],
    ["browser://我的小说本地目录", false],
    ["", false],
    [undefined, false],
    [null, false],
  ])("isFolderProject(%j) is %s", (dirPath, expected) => {
    expect(isFolderProject(dirPath)).toBe(expected);
  });
});
