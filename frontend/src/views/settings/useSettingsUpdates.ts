// The update tab's check and install. One check and one install at a time;
// a check starts by itself whenever the tab is shown with no result and no
// check running, and a failed one waits for the next showing or the button.
import { useCallback, useEffect, useRef, useState } from "react";
import { openUrl } from "../../host/bridge";
import { checkForUpdate, CHECK_FAILED, downloadPageFallback, installUpdate } from "../updates/updateClient";
import { UPDATER_NOT_CONFIGURED } from "../updates/updateFlows";
import { initialUpdatesTabState, type UpdatesTabState } from "./UpdatesTab";

export function useSettingsUpdates(shown: boolean) {
  const [state, setState] = useState<UpdatesTabState>(initialUpdatesTabState);
  const current = useRef(state);
  current.current = state;
  const busy = useRef({ checking: false, installing: false });
  const patch = (p: Partial<UpdatesTabState>) => setState((s) => ({ ...s, ...p }));

  const check = useCallback(async () => {
    if (busy.current.checking) return;
    busy.current.checking = true;
    patch({ error: "", checking: true });
    try {
      const info = await checkForUpdate();
      patch({ info });
    } catch (err) {
      patch({ error: (err instanceof Error && err.message) || CHECK_FAILED });
    } finally {
      busy.current.checking = false;
      patch({ checking: false });
    }
  }, []);

  useEffect(() => {
    if (shown && !current.current.info && !busy.current.checking) void check();
  }, [shown, check]);

  const install = async () => {
    const info = current.current.info;
    if (!info || busy.current.installing) return;
    if (info.updaterReady === false) {
      patch({ error: info.updaterMessage || UPDATER_NOT_CONFIGURED });
      return;
    }
    busy.current.installing = true;
    patch({ error: "", installing: true, installMessage: "准备下载更新..." });
    try {
      await installUpdate((progress) => patch({ installMessage: progress.message }));
    } catch (err) {
      patch({ error: (err instanceof Error && err.message) || "自动更新失败，请稍后重试。" });
    } finally {
      busy.current.installing = false;
      patch({ installing: false });
    }
  };

  const openDownloadCenter = () => void openUrl(current.current.info?.downloadPageUrl || downloadPageFallback());

  return { state, check: () => void check(), install: () => void install(), openDownloadCenter };
}
