import { describe, expect, it } from "vitest";
import { GENERAL_LABEL, saveFailureLabel } from "./saveFailure";

describe("save failure label", () => {
  // Reasons in the forms the back end gives them.
  it.each([
    ["a full disk under a chapter file's prefix", "保存手稿章节文件失败: 磁盘空间不足（/data/雾港）：No space left on device (os error 28)", "⚠️ 写入失败：磁盘空间不足（/data/雾港）"],
    ["a full database, with brackets in the folder's own name", "磁盘空间不足（/data/书（二））：database or disk is full", "⚠️ 写入失败：磁盘空间不足（/data/书（二））"],
    ["a full disk after a commit", "提交数据库写入事务失败: 磁盘空间不足（/d）：database or disk is full", "⚠️ 写入失败：磁盘空间不足（/d）"],
    ["a refused permission", "创建物理手稿章节文件失败: 没有写入权限（/data/雾港）：Permission denied (os error 13)", "⚠️ 写入失败，请检查目录权限"],
    ["a folder where a file belongs", "创建物理手稿章节文件失败: Is a directory (os error 21)", GENERAL_LABEL],
    ["a missing project folder", "项目目录不存在！", GENERAL_LABEL],
    ["no reason known", "", GENERAL_LABEL],
  ])("%s", (_what, reason, text) => {
    expect(saveFailureLabel(reason)).toEqual({ text, title: reason });
  });
});
