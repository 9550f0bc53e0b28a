// The writing assistant in the workspace: store -> panel props. The context
// is packed when a task is asked; the pills that show it are rebuilt a
// moment after the writer stops changing things, never on each keystroke.
import { useCallback, useEffect, useState } from "react";
import type { AiSettings } from "../../model/aiProviders";
import { activeProjectOf } from "../../model/library";
import type { AiTask } from "../../model/aiPrompts";
import { readProviderKey, storeProviderKey } from "../../host/bridge";
import { readAiKey, saveAiSettings } from "../../host/aiSettings";
import { requestAiCompletion } from "../../host/aiTransport";
import { confirm, notify } from "../../host/notify";
import { STORAGE_KEYS, readText, writeText } from "../../host/storageKeys";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { activeContext } from "./activeContext";
import { AiSettingsForm } from "./AiSettingsForm";
import { AssistantPanel } from "./AssistantPanel";
import { APPLIED, COPIED, NOTHING_TO_APPLY, UNKNOWN_FAILURE, contextPills, replacementText, withImportedOutput } from "./assistantTexts";
import { Scratchpad } from "./Scratchpad";

const PILLS_DELAY_MS = 600;

// The key the form shows is the one requests use: the store's, else one still
// waiting in an older settings text.
const readFormKey = () => readAiKey(readProviderKey);

export function AssistantSlot() {
  const store = useWorkspaceStore();
  const settings = useWorkspace((s) => s.aiSettings);
  const selectedText = useWorkspace((s) => s.selectedText);
  const selectedItemId = useWorkspace((s) => {
    const project = activeProjectOf(s.library);
    return project.binder.some((i) => i.id === project.selectedItemId) ? project.selectedItemId : null;
  });
  const hasItem = selectedItemId !== null;
  const [pills, setPills] = useState<string[]>([]);
  const [instruction, setInstruction] = useState("");
  const [busy, setBusy] = useState(false);
  const [output, setOutput] = useState("");
  // The chapter the output was asked for: it may be written only over a selection there.
  const [outputItemId, setOutputItemId] = useState<string | null>(null);
  const [scratchpad, setScratchpad] = useState(() => readText(STORAGE_KEYS.aiScratchpad) ?? "");
  const [citations, setCitations] = useState<string[]>([]);
  const [error, setError] = useState("");
  const [settingsOpen, setSettingsOpen] = useState(false);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const rebuild = () => {
      const active = activeContext(store.getState());
      const next = active ? contextPills(active.ctx, active.item.synopsis !== "") : [];
      setPills((old) => (old.join("\n") === next.join("\n") ? old : next));
    };
    rebuild();
    const stop = store.subscribe(() => {
      clearTimeout(timer);
      timer = setTimeout(rebuild, PILLS_DELAY_MS);
    });
    return () => {
      clearTimeout(timer);
      stop();
    };
  }, [store]);

  const run = async (task: AiTask) => {
    const state = store.getState();
    const active = activeContext(state);
    if (!active) return;
    setError("");
    setBusy(true);
    const outcome = await requestAiCompletion(state.aiSettings, active.ctx, task, instruction);
    setBusy(false);
    if (outcome.ok) {
      setOutput(outcome.value.text);
      setOutputItemId(active.item.id);
      setCitations(outcome.value.citations);
    } else {
      setError(outcome.error || UNKNOWN_FAILURE);
    }
  };

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(output);
      notify(COPIED);
    } catch (err) {
      const reason = err instanceof Error ? err.message : String(err);
      console.error("Failed to copy the AI output:", reason);
      setError("复制失败：" + reason);
    }
  };

  const apply = () => {
    const state = store.getState();
    const selected = state.selectedText;
    if (!selected || !output || activeProjectOf(state.library).selectedItemId !== outputItemId) return;
    const replacement = replacementText(output, selected);
    // An empty text would mark the whole selection deleted.
    if (replacement.trim() === "") {
      setError(NOTHING_TO_APPLY);
      return;
    }
    setError("");
    store.writingPane.current?.applyDiffToSelection(selected, replacement);
    notify(APPLIED);
  };

  const changeScratchpad = (text: string) => {
    setScratchpad(text);
    writeText(STORAGE_KEYS.aiScratchpad, text);
  };

  const save = useCallback(
    async (next: AiSettings, newKey: string | undefined) => {
      const failure = await saveAiSettings(next, newKey, storeProviderKey);
      if (!failure) store.setAiSettings(next);
      return failure;
    },
    [store],
  );

  return (
    <>
      <AssistantPanel
        hasItem={hasItem}
        pills={pills}
        allowSendBody={settings.allowSendBody === true}
        selectedText={selectedText}
        instruction={instruction}
        busy={busy}
        output={output}
        citations={citations}
        error={error}
        onInstructionChange={setInstruction}
        onRun={(task) => void run(task)}
        onCopy={() => void copy()}
        onApply={apply}
        canApply={outputItemId !== null && outputItemId === selectedItemId}
        onImportDraft={() => changeScratchpad(withImportedOutput(scratchpad, output))}
        onOpenSettings={() => setSettingsOpen(true)}
      />
      <Scratchpad
        text={scratchpad}
        onChange={changeScratchpad}
        onClear={() => {
          if (confirm("确定要彻底清空草稿箱吗？")) changeScratchpad("");
        }}
      />
      {settingsOpen && (
        <AiSettingsForm settings={settings} readKey={readFormKey} onSave={save} onClose={() => setSettingsOpen(false)} />
      )}
    </>
  );
}
