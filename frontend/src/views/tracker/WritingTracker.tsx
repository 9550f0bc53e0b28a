// The writing tracker: today's words against the daily goal, the book's
// length, all words ever added, the streak, the last seven days and a
// year's heat map. Today is fixed when the view is shown, so a view left
// open past midnight keeps counting the day it was opened on.
import { Award, CalendarDays, ChartColumn, CircleCheck, Flame } from "lucide-react";
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import {
  barHeight,
  barScale,
  heatLevel,
  heatMapDays,
  lastSevenDays,
  progressPercent,
  streak,
  typedGoal,
  wordsOn,
  type DailyCounts,
} from "./trackerFigures";
import { grouped } from "../../model/labels";
import { localDateKey } from "../../model/projectEdits";
import "./tracker.css";

export interface WritingTrackerProps {
  dailyWordCounts: DailyCounts;
  bookWords: number;
  historyWords: number;
  goal: number;
  /** Called with a goal of at least 100. */
  onGoalChange: (goal: number) => void;
  /** The moment the view was shown. */
  today: Date;
}

const RADIUS = 60;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;
const WEEKDAY_LABELS = ["周日", "", "周二", "", "周四", "", "周六"];

export function WritingTracker({ dailyWordCounts: counts, bookWords, historyWords, goal, onGoalChange, today }: WritingTrackerProps) {
  // While the field has focus it shows what the writer types; the goal
  // follows once the text reads 100 or more.
  const [draft, setDraft] = useState<string | null>(null);
  const todayWords = wordsOn(counts, localDateKey(today));
  const percent = progressPercent(todayWords, goal);
  const week = lastSevenDays(counts, today);
  const scale = barScale(week);
  const days = heatMapDays(counts, today);
  // Where the heat map is wider than its card, it opens on the current week.
  const heat = useRef<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    if (heat.current) heat.current.scrollLeft = heat.current.scrollWidth;
  }, []);

  return (
    <div className="tracker-view">
      <header className="tracker-header">
        <div className="tracker-heading">
          <CalendarDays size={22} className="tracker-heading-icon" />
          <div>
            <h2>写作数据统计与创作日历</h2>
            <p>跟踪每日写字数、挑战连续创作记录，并在热力图绿墙上刻下你的文学创作轨迹</p>
          </div>
        </div>
        <label className="tracker-goal">
          每日写作目标：
          <input
            type="number"
            min={100}
            step={500}
            value={draft ?? String(goal)}
            onFocus={() => setDraft(String(goal))}
            onBlur={() => setDraft(null)}
            onChange={(event) => {
              const text = event.target.value;
              setDraft(text);
              const next = typedGoal(text);
              if (next !== null) onGoalChange(next);
            }}
          />
          字
        </label>
      </header>

      <div className="tracker-cards">
        <section className="tracker-card tracker-progress">
          <h3>今日目标进度</h3>
          <div className="tracker-ring">
            <svg width="150" height="150" viewBox="0 0 150 150">
              <circle className="ring-track" cx="75" cy="75" r={RADIUS} />
              <circle
                className="ring-value"
                cx="75"
                cy="75"
                r={RADIUS}
                strokeDasharray={CIRCUMFERENCE}
                strokeDashoffset={CIRCUMFERENCE * (1 - percent / 100)}
                transform="rotate(-90 75 75)"
              />
            </svg>
            <div className="ring-label">
              <strong className="ring-percent">{percent}%</strong>
              <span className="ring-words">{`${todayWords} / ${goal} 字`}</span>
            </div>
          </div>
          {percent >= 100 && (
            <div className="tracker-goal-met">
              <CircleCheck size={14} />
              今日目标已达成！
            </div>
          )}
        </section>

        <section className="tracker-card tracker-summary">
          <SummaryLine tone="gold" icon={<Award size={18} />} label="当前作品总字数" value={`${grouped(bookWords)} 字`} />
          <SummaryLine
            tone="teal"
            icon={<CalendarDays size={18} />}
            label="历史累计敲击字数"
            value={`${grouped(historyWords)} 字`}
          />
          <SummaryLine
            tone="berry"
            icon={<Flame size={18} />}
            label="连续写作天数 (Streak)"
            value={`${streak(counts, today)} 天`}
          />
        </section>

        <section className="tracker-card tracker-week">
          <h3>
            <ChartColumn size={16} /> 近 7 天写作字数
          </h3>
          <div className="tracker-bars">
            {week.map((day) => (
              <div key={day.key} className="tracker-bar-column" title={`${day.words} 字`}>
                <div className="tracker-bar-track">
                  <div
                    className={"tracker-bar" + (day.words >= goal ? " goal-met" : "")}
                    style={{ height: `${barHeight(day.words, scale)}%` }}
                  />
                </div>
                <span className="tracker-bar-label">{`${day.date.getMonth() + 1}/${day.date.getDate()}`}</span>
              </div>
            ))}
          </div>
        </section>
      </div>

      <section className="tracker-card tracker-calendar">
        <h3>创作贡献日历 (近 1 年)</h3>
        <p className="tracker-calendar-sub">12个月写作轨迹绿墙</p>
        <div className="tracker-heat" ref={heat}>
          <div className="tracker-weekdays">
            {WEEKDAY_LABELS.map((label, i) => (
              <span key={i}>{label}</span>
            ))}
          </div>
          <div className="tracker-heat-grid">
            {days.map((day) => (
              <span
                key={day.key}
                className={`heat-cell level-${heatLevel(day.words)}`}
                data-date={day.key}
                title={`${day.key} : 写入了 ${day.words} 字`}
              />
            ))}
          </div>
        </div>
        <div className="tracker-legend">
          少
          {[0, 1, 2, 3].map((level) => (
            <span key={level} className={`heat-cell level-${level}`} />
          ))}
          多<span className="tracker-legend-note">(浅绿 ≤ 1000字 | 中绿 ≤ 3000字 | 深绿 &gt; 3000字)</span>
        </div>
      </section>
    </div>
  );
}

function SummaryLine(props: { tone: string; icon: ReactNode; label: string; value: string }) {
  return (
    <div className="tracker-summary-line">
      <span className={"tracker-icon-tile " + props.tone}>{props.icon}</span>
      <div>
        <div className="tracker-summary-label">{props.label}</div>
        <div className="tracker-summary-value">{props.value}</div>
      </div>
    </div>
  );
}
