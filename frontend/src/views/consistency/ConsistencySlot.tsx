// The consistency panel in the workspace: store -> panel props, the two
// checks and the per-chapter list in local storage. The slot reads only the
// selected item's id; the chapter's text and the bible are read when a check
// starts, so typing costs nothing here. A list is always written under the
// key of the chapter it belongs to, also when a check ends after the writer
// has moved to another chapter. Lists and result lines belong to the project
// and chapter they were made for: after a switch they are not shown.
import { useEffect, useRef, useState } from "react";
import { buildAiContext, chapterContent, DEFAULT_TOKEN_BUDGET } from "../../model/aiContext";
import { readConsistencyReply } from "../../model/aiPrompts";
import { activeProjectOf } from "../../model/library";
import { requestAiCompletion } from "../../host/aiTransport";
import { confirm } from "../../host/notify";
import { STORAGE_KEYS, readText, writeText } from "../../host/storageKeys";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import type { WorkspaceState } from "../../state/workspaceStore";
import { ConsistencyPanel } from "./ConsistencyPanel";
import type { ConsistencyIssue, IssueStatus } from "./consistencyRules";
import { aiIssues, carryOver, readStoredIssues, withAiIssues } from "./issueList";
import "./consistency.css";

const NO_CHAPTER = "请先选择一个有内容的章节！";

// The rules carry a pinyin dictionary of several hundred kilobytes: they
// load apart from the page, when the audit tab is first shown, and ready
// the dictionary while the page is idle, so the first check is as quick as
// the next ones and the page's start does not wait for them.
const loadRules = () => import("./consistencyRules");
const whenIdle = (run: () => void) =>
  typeof requestIdleCallback === "function" ? requestIdleCallback(run, { timeout: 2000 }) : setTimeout(run, 200);

const storageKey = (itemId: string) => STORAGE_KEYS.consistencyIssuesPrefix + itemId;
const readIssues = (itemId: string) => readStoredIssues(readText(storageKey(itemId)), itemId);

const selectItemId = (s: WorkspaceState) => {
  const project = activeProjectOf(s.library);
  return project.binder.some((i) => i.id === project.selectedItemId) ? project.selectedItemId : null;
};

/** Which project's which chapter the panel shows; items of two projects may share an id. */
const selectShownChapter = (s: WorkspaceState) => {
  const itemId = selectItemId(s);
  return itemId === null ? "" : activeProjectOf(s.library).id + "\n" + itemId;
};

/** A result line and the chapter it was made for. */
interface Note {
  chapter: string;
  text: string;
}

/** The selected chapter and its stored text, read when a check starts. */
function chapterNow(state: WorkspaceState) {
  const project = activeProjectOf(state.library);
  const item = project.binder.find((i) => i.id === project.selectedItemId);
  const content = item ? chapterContent(project.documents, item.id) : undefined;
  return item && content !== undefined ? { project, item, content } : null;
}

export function ConsistencySlot({ open = true }: { open?: boolean }) {
  const store = useWorkspaceStore();
  const itemId = useWorkspace(selectItemId);
  const chapterKey = useWorkspace(selectShownChapter);
  const [shown, setShown] = useState<{ chapter: string; itemId: string | null; issues: ConsistencyIssue[] }>({
    chapter: "",
    itemId: null,
    issues: [],
  });
  const shownChapter = useRef("");
  const [localBusy, setLocalBusy] = useState(false);
  const [aiBusy, setAiBusy] = useState(false);
  const [errorNote, setErrorNote] = useState<Note>({ chapter: "", text: "" });
  const [successNote, setSuccessNote] = useState<Note>({ chapter: "", text: "" });
  const setError = (text: string, chapter = shownChapter.current) => setErrorNote({ chapter, text });
  const setSuccess = (text: string, chapter = shownChapter.current) => setSuccessNote({ chapter, text });
  const [showIgnored, setShowIgnored] = useState(false);
  const [showResolved, setShowResolved] = useState(false);

  useEffect(() => {
    if (open) whenIdle(() => void loadRules().then((rules) => rules.warmUpRules()));
  }, [open]);

  useEffect(() => {
    shownChapter.current = chapterKey;
    setShown({ chapter: chapterKey, itemId, issues: itemId ? readIssues(itemId) : [] });
    // The item id alone would miss a switch to a project whose item has the same id.
  }, [chapterKey, itemId]);

  /** Stores a chapter's whole list, and shows it when that chapter is still the one shown. */
  const storeList = (forChapter: string, forItem: string, issues: ConsistencyIssue[]) => {
    writeText(storageKey(forItem), JSON.stringify(issues));
    if (shownChapter.current === forChapter) setShown({ chapter: forChapter, itemId: forItem, issues });
  };

  const localCheck = async () => {
    setError("");
    setSuccess("");
    const chapter = chapterNow(store.getState());
    if (!chapter) {
      setError(NO_CHAPTER);
      return;
    }
    const forChapter = shownChapter.current;
    setLocalBusy(true);
    // Lets "正在扫描..." paint before the rules run.
    await new Promise((resolve) => setTimeout(resolve, 0));
    try {
      const { project, item, content } = chapter;
      const { localConsistencyCheck } = await loadRules();
      const found = localConsistencyCheck(item, content, project.storyEntities, project.binder, project.documents);
      const next = carryOver(readIssues(item.id), found);
      storeList(forChapter, item.id, next);
      setSuccess("本地一致性检测完成！发现 " + next.length + " 个潜在冲突。", forChapter);
    } catch (err) {
      setError((err instanceof Error ? err.message : String(err ?? "")) || "本地校验发生了未知错误。", forChapter);
    } finally {
      setLocalBusy(false);
    }
  };

  const aiCheck = async () => {
    setError("");
    setSuccess("");
    const state = store.getState();
    const chapter = chapterNow(state);
    if (!chapter) {
      setError(NO_CHAPTER);
      return;
    }
    const forChapter = shownChapter.current;
    const { project, item, content } = chapter;
    const ctx = buildAiContext({
      item,
      content,
      selectedText: "",
      entities: project.storyEntities,
      binder: project.binder,
      allowSendBody: state.aiSettings.allowSendBody === true,
      tokenBudget: DEFAULT_TOKEN_BUDGET,
      globalOutline: project.globalOutline,
      worldRules: project.worldRules,
      mainPlotline: project.mainPlotline,
    });
    setAiBusy(true);
    try {
      const outcome = await requestAiCompletion(state.aiSettings, ctx, "consistency", "");
      if (!outcome.ok) {
        console.error("AI consistency review failed:", outcome.error);
        setError(outcome.error || "AI 校对请求发生错误，请检查 API 配置或网络。", forChapter);
        return;
      }
      const reply = readConsistencyReply(outcome.value.text);
      if ("error" in reply) {
        console.error("AI consistency reply could not be read:", reply.error);
        setError(reply.error || "AI 校对请求发生错误，请检查 API 配置或网络。", forChapter);
        return;
      }
      const added = aiIssues(reply.issues, item.id);
      storeList(forChapter, item.id, withAiIssues(readIssues(item.id), added));
      setSuccess("AI 设定校对完成！已成功解析并灌入 " + added.length + " 条高阶一致性冲突。", forChapter);
    } catch (err) {
      console.error("AI consistency review failed:", err);
      setError((err instanceof Error ? err.message : "") || "AI 校对请求发生错误，请检查 API 配置或网络。", forChapter);
    } finally {
      setAiBusy(false);
    }
  };

  const setStatus = (issueId: string, status: IssueStatus) => {
    if (!shown.itemId) return;
    const forItem = shown.itemId;
    storeList(
      shown.chapter,
      forItem,
      shown.issues.map((issue) => (issue.id === issueId ? { ...issue, status } : issue)),
    );
  };

  const reset = () => {
    if (!shown.itemId) return;
    if (!confirm("确定要清空本章节的一致性问题报告列表吗？已忽略和已处理的记录也将被删除。")) return;
    storeList(shown.chapter, shown.itemId, []);
  };

  const openChapter = (title: string) => {
    const target = activeProjectOf(store.getState().library).binder.find((i) => i.title === title);
    if (target) store.selectBinderItem(target.id);
  };

  return (
    <ConsistencyPanel
      hasItem={itemId !== null}
      issues={shown.chapter === chapterKey ? shown.issues : []}
      localBusy={localBusy}
      aiBusy={aiBusy}
      error={errorNote.chapter === chapterKey ? errorNote.text : ""}
      success={successNote.chapter === chapterKey ? successNote.text : ""}
      showIgnored={showIgnored}
      showResolved={showResolved}
      onLocalCheck={() => void localCheck()}
      onAiCheck={() => void aiCheck()}
      onReset={reset}
      onShowIgnored={setShowIgnored}
      onShowResolved={setShowResolved}
      onStatus={setStatus}
      onOpenChapter={openChapter}
    />
  );
}
