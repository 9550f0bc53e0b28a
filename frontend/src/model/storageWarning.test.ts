import { describe, expect, it } from "vitest";
import { demoProject } from "./projects";
import type { ProjectLibrary } from "./records";
import { FOLDERS_STILL_SAVED, STORAGE_FULL, STORAGE_PARTLY_FULL, WHAT_TO_DO, storageWarningText } from "./storageWarning";

const library: ProjectLibrary = {
  activeProjectId: "a",
  projects: [
    { ...demoProject, id: "a", title: "雾港" },
    { ...demoProject, id: "b", title: "灯下", dirPath: "/n/灯下" },
    { ...demoProject, id: "c", title: "潮声" },
  ],
};

describe("the warning while local storage refuses the library", () => {
  it.each([
    {
      name: "list stored, two page-only projects left out",
      write: { listStored: true, leftOut: ["a", "c"] },
      folder: false,
      text: STORAGE_PARTLY_FULL + "项目列表已存下。项目《雾港》、《潮声》的最新修改未能存下，退出程序后将丢失。" + WHAT_TO_DO,
    },
    {
      name: "nothing stored, a folder project shown",
      write: { listStored: false, leftOut: ["c"] },
      folder: true,
      text:
        STORAGE_FULL + FOLDERS_STILL_SAVED +
        "项目列表也未能存下：上次成功写入之后新建、导入或打开的项目，重启后不会出现在列表中。项目《潮声》的最新修改未能存下，退出程序后将丢失。" +
        WHAT_TO_DO,
    },
  ])("$name", ({ write, folder, text }) => {
    expect(storageWarningText(library, write, folder)).toBe(text);
  });
});
