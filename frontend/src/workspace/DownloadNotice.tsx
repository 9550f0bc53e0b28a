// The notice that tells the writer where a download was saved, or that
// saving it failed. It stays until closed, replaced by the next one, or
// NOTICE_MS have passed. While a dialog is open it stands beside it.
import { useEffect, useLayoutEffect, useState, type CSSProperties } from "react";
import { onDownloadFinished, type FinishedDownload } from "../host/downloadEvents";
import { noticePlacement, openDialogBox } from "./noticePlacement";
import "./downloadNotice.css";

const NOTICE_MS = 15_000;
// How often a shown notice looks for a dialog that opened or closed meanwhile.
const PLACE_MS = 400;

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
  const [place, setPlace] = useState<CSSProperties>({});
  useLayoutEffect(() => {
    if (!download) return;
    const update = () => {
      const next = noticePlacement(openDialogBox(document), window.innerWidth, window.innerHeight);
      setPlace((prev) => (JSON.stringify(prev) === JSON.stringify(next) ? prev : next));
    };
    update();
    const timer = window.setInterval(update, PLACE_MS);
    window.addEventListener("resize", update);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener("resize", update);
    };
  }, [download]);
  if (!download) return null;
  return (
    <div
      className={"download-notice" + (download.ok ? "" : " is-failed")}
      role="status"
      data-testid="download-notice"
      style={place}
    >
      <span className="download-notice-text">{downloadNoticeText(download)}</span>
      <button type="button" className="download-notice-close" title="关闭" onClick={() => setDownload(null)}>
        ×
      </button>
    </div>
  );
}
