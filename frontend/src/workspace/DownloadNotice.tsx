// The notice that tells the writer where a download was saved, or that
// saving it failed. It stays until closed, replaced by the next one, or
// NOTICE_MS have passed.
import { useEffect, useState } from "react";
import { onDownloadFinished, type FinishedDownload } from "../host/downloadEvents";
import "./downloadNotice.css";

const NOTICE_MS = 15_000;

export function downloadNoticeText({ path, ok }: FinishedDownload): string {
  if (ok) return "文件已保存到：" + path;
  return path ? "文件保存失败：" + path : "文件保存失败。";
}

export function DownloadNotice() {
  const [download, setDownload] = useState<FinishedDownload | null>(null);
  useEffect(() => onDownloadFinished(setDownload), []);
  useEffect(() => {
    if (!download) return;
    const timer = window.setTimeout(() => setDownload(null), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [download]);
  if (!download) return null;
  return (
    <div className={"download-notice" + (download.ok ? "" : " is-failed")} role="status" data-testid="download-notice">
      <span className="download-notice-text">{downloadNoticeText(download)}</span>
      <button type="button" className="download-notice-close" title="关闭" onClick={() => setDownload(null)}>
        ×
      </button>
    </div>
  );
}
