// The diagnostics log as the settings dialog shows it, with the report
// download. While shown the list follows the log, paced: a storm of errors
// replaces all 200 rows over and over, and laying them out again on every
// frame kept the window from drawing anything else.
import { useEffect, useState } from "react";
import { downloadBlob } from "../../host/download";
import {
  buildDiagnosticsReport,
  clearDiagnosticEntries,
  getDiagnosticEntries,
  stackPreview,
  subscribeDiagnostics,
} from "../diagnostics/diagnosticsLog";
import { diagnosticsReportName } from "./feedback";
import { pacedRefresh } from "./pacedRefresh";

/** The list is drawn again at most this often while entries pour in. */
const REFRESH_INTERVAL_MS = 250;

export function TelemetryTab(props: { projectTitle: string }) {
  const [entries, setEntries] = useState(getDiagnosticEntries);
  useEffect(() => {
    setEntries(getDiagnosticEntries());
    const paced = pacedRefresh(() => setEntries(getDiagnosticEntries()), REFRESH_INTERVAL_MS);
    const stop = subscribeDiagnostics(paced.request);
    return () => {
      stop();
      paced.cancel();
    };
  }, []);

  // The writer's own clearing shows at once; only captured entries are paced.
  const clear = () => {
    clearDiagnosticEntries();
    setEntries(getDiagnosticEntries());
  };

  const download = () => {
    const now = new Date();
    const text = buildDiagnosticsReport(props.projectTitle, getDiagnosticEntries(), now);
    downloadBlob(new Blob([text], { type: "text/plain;charset=utf-8" }), diagnosticsReportName(now));
  };

  return (
    <section className="settings-section">
      <div className="settings-update-head">
        <h3>异常诊断与遥测日志</h3>
        <button type="button" className="settings-secondary" onClick={clear}>
          清空缓存
        </button>
      </div>
      <p className="settings-lead">
        这里保存了本机捕获的控制台报错、致命错误与崩溃调用栈，只留在本地，不会自动上传；可以导出为文本文件附在反馈中。
      </p>
      <div className="settings-log" aria-label="诊断日志">
        {entries.length === 0 && <div className="settings-note">暂无捕捉到任何报错，系统非常健康。</div>}
        {entries.map((entry) => (
          <div key={entry.seq} className="settings-log-row">
            <span className="settings-log-time">[{entry.timestamp}]</span>{" "}
            <span className={"settings-log-type settings-log-" + entry.type}>[{entry.type.toUpperCase()}]</span>{" "}
            <span className="settings-log-message">{entry.message}</span>
            {entry.stack && <pre className="settings-log-stack">{stackPreview(entry.stack)}</pre>}
          </div>
        ))}
      </div>
      <div className="settings-actions">
        <button type="button" className="settings-primary" onClick={download}>
          📥 导出并下载系统诊断报告 (Txt)
        </button>
      </div>
    </section>
  );
}
