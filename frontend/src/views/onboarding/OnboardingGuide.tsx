// The first-run guide: a modal card walking through the six steps. It
// starts at step 1 whenever it is shown; a click beside the card does nothing.
import { useState } from "react";
import { GUIDE_STEPS } from "./guideSteps";
import "./onboarding.css";

export interface OnboardingGuideProps {
  onClose(): void;
  onImportSample(): void;
}

export function OnboardingGuide(props: OnboardingGuideProps) {
  const [index, setIndex] = useState(0);
  const step = GUIDE_STEPS[index];
  const last = index === GUIDE_STEPS.length - 1;
  return (
    <div className="guide-overlay" role="presentation">
      <div className="guide-card" role="dialog" aria-modal="true" aria-label="新手写作者向导">
        <div className="guide-head">
          <span className="guide-step-line">
            📖 新手写作者向导 • STEP {index + 1} OF {GUIDE_STEPS.length}
          </span>
          <button type="button" className="guide-close" aria-label="关闭新手向导" title="关闭新手向导" onClick={props.onClose}>
            ✕
          </button>
        </div>
        <div className="guide-bars" aria-hidden="true">
          {GUIDE_STEPS.map((s, i) => (
            <span key={s.title} className={"guide-bar" + (i === index ? " guide-bar-current" : "")} />
          ))}
        </div>
        <div className="guide-icon" aria-hidden="true">
          {step.icon}
        </div>
        <h2 className="guide-title">{step.title}</h2>
        <p className="guide-description">{step.description}</p>
        <p className="guide-tip">{step.tip}</p>
        <div className="guide-actions">
          <button type="button" className="guide-secondary" disabled={index === 0} onClick={() => setIndex(index - 1)}>
            上一步
          </button>
          {last && (
            <button type="button" className="guide-secondary" onClick={props.onImportSample}>
              💡 直接导入《vade》体验
            </button>
          )}
          <button type="button" className="guide-primary" onClick={last ? props.onClose : () => setIndex(index + 1)}>
            {last ? "开启写作之旅" : "下一步"}
          </button>
        </div>
      </div>
    </div>
  );
}
