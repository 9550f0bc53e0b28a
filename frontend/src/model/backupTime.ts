// How a backup's time reads in the backups list: the back end names each
// backup folder by UTC ("backup_auto_20261217_201525", "backup_daily_20261217")
// and gives "2026-12-17 20:15:25 UTC" as its time, while the writer's clock
// may say 12-18 04:15. A rolling backup shows its local date and time; a
// daily one its date, which is the UTC day its folder covers. Names of
// another form show the back end's text unchanged.
import { formatLocalDateTime } from "./localTime";
import type { BackupEntry } from "./records";

const ROLLING = /^backup_auto_(\d{4})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})/;
const DAILY = /^backup_daily_(\d{4})(\d{2})(\d{2})/;

export function backupTimeText(entry: BackupEntry): string {
  const rolling = ROLLING.exec(entry.name);
  if (rolling) {
    const [y, mo, d, h, mi, s] = rolling.slice(1).map(Number);
    const at = new Date(Date.UTC(y, mo - 1, d, h, mi, s));
    // A name whose digits name no real time (month 13) keeps the back end's text.
    if (at.getUTCMonth() === mo - 1 && at.getUTCDate() === d && at.getUTCHours() === h) return formatLocalDateTime(at);
    return entry.time;
  }
  const daily = DAILY.exec(entry.name);
  if (daily) return daily[1] + "-" + daily[2] + "-" + daily[3];
  return entry.time;
}
