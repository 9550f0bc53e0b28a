// The two-step confirmation before an outline item and everything below it
// leave the project. The countdown belongs to the workspace; this only shows it.
import { TriangleAlert } from "lucide-react";
import { needsSecondStep, type ItemRemoval } from "../../model/itemRemoval";
import "./itemRemovalDialog.css";

interface Props {
  removal: ItemRemoval;
  projectTitle: string;
  countdown: number;
  onCancel: () => void;
  onAdvance: () => void;
  onConfirm: () => void;
}

export function ItemRemovalDialog({ removal, projectTitle, countdown, onCancel, onAdvance, onConfirm }: Props) {
  const { typeWord, title, descendants } = removal;
  return (
    <div className="dialog-overlay removal-overlay" onClick={onCancel}>
      <div className="removal-card" role="dialog" aria-modal="true" onClick={(event) => event.stopPropagation()}>
        {removal.step === 1 ? (
          <>
            <div className="removal-heading">
              <TriangleAlert className="removal-warning" size={22} />
              <h2>确认删除{typeWord}</h2>
            </div>
            <p className="removal-project">项目：{projectTitle}</p>
            <div className="removal-box">
              <p>您正在执行删除操作，请确认是否删除该{typeWord}：</p>
              <p className="removal-title">📁 「{title}」</p>
            </div>
            {descendants > 0 && (
              <div className="removal-box cascade">
                <strong>⚠️ 级联删除警告：</strong>
                <p>
                  该节点下含有 {descendants} 个子项目。继续操作将<b>永久删除</b>其下的<b>全部单元与章节</b>，无法恢复。
                </p>
              </div>
            )}
            <div className="removal-buttons">
              <button type="button" onClick={onCancel}>
                取消
              </button>
              {needsSecondStep(removal) ? (
                <button type="button" className={descendants > 0 ? "berry" : "teal"} onClick={onAdvance}>
                  下一步 (强确认)
                </button>
              ) : (
                <button type="button" className={descendants > 0 ? "berry" : "teal"} onClick={onConfirm}>
                  确认删除
                </button>
              )}
            </div>
          </>
        ) : (
          <>
            <div className="removal-heading">
              <h2>🚨 再三确认永久删除</h2>
            </div>
            <div className="removal-box critical">
              <strong>🚨 极其关键的再三确认</strong>
              <p>
                删除后，此{typeWord}
                <b>「{title}」</b>
                及其下的所有内容（含全部正文草稿）都将从项目中永久移除，数据不可找回！
              </p>
            </div>
            <div className="removal-buttons">
              <button type="button" onClick={onCancel}>
                放弃删除
              </button>
              <button type="button" className="berry" disabled={countdown > 0} onClick={onConfirm}>
                {countdown > 0 ? `🔥 请冷静考虑 (${countdown}s)` : "🔥 我已完全知晓风险，确认彻底删除"}
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
