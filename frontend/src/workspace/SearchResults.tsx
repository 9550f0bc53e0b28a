// The floating list of search hits under the search box. Titles and previews
// come from manuscripts and the back end, so they are rendered as text only:
// the "===" markers are split out here, never handed to the HTML parser.
import type { SearchHit } from "../model/records";

interface Badge {
  label: string;
  background: string;
  color: string;
}

const PLAIN = { background: "#f4f4f4", color: "#666" };
const BADGES: Record<string, Badge> = {
  volume: { label: "卷", background: "#e9f2f1", color: "var(--teal, #1d6b6a)" },
  chapter: { label: "章", background: "#f9f1f0", color: "#a94442" },
  note: { label: "笔记", background: "#fbf6ec", color: "#b1853d" },
  document: { label: "正文", background: "#f0f4f9", color: "#31708f" },
  scene: { label: "单元", ...PLAIN },
  character: { label: "角色", ...PLAIN },
  location: { label: "地点", ...PLAIN },
  organization: { label: "组织", ...PLAIN },
  term: { label: "术语", ...PLAIN },
};

export const badgeFor = (type: string): Badge => (Object.hasOwn(BADGES, type) ? BADGES[type] : { label: "设定", ...PLAIN });

/** The preview cut at the markers; every second piece is a match. */
export const previewPieces = (preview: string) =>
  preview.split("===").map((text, index) => ({ text, match: index % 2 === 1 }));

export function SearchResults({ results, onSelect }: { results: SearchHit[]; onSelect: (itemId: string) => void }) {
  return (
    <div className="search-results">
      <div className="search-results-head">找到 {results.length} 个全文匹配项 (SQLite FTS5)：</div>
      {results.map((hit, index) => {
        const badge = badgeFor(hit.type);
        return (
          <button key={`${hit.itemId}-${index}`} type="button" className="search-hit" onClick={() => onSelect(hit.itemId)}>
            <span className="search-hit-line">
              <span className="search-badge" style={{ background: badge.background, color: badge.color }}>
                {badge.label}
              </span>
              <span className="search-hit-title">{hit.title}</span>
            </span>
            <span className="search-hit-preview">
              {previewPieces(hit.preview).map((piece, i) =>
                piece.match ? (
                  <mark key={i} className="search-match">
                    {piece.text}
                  </mark>
                ) : (
                  <span key={i}>{piece.text}</span>
                ),
              )}
            </span>
          </button>
        );
      })}
    </div>
  );
}
