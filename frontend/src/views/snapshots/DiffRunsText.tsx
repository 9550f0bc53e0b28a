// One line of diff runs: equal text plain, inserted green and underlined,
// deleted red and struck through.
import type { DiffRun } from "../../model/records";

export function DiffRunsText(props: { runs: readonly DiffRun[] }) {
  return (
    <>
      {props.runs.map((run, index) =>
        run.type === "insert" ? (
          <ins key={index} className="diff-insert">
            {run.text}
          </ins>
        ) : run.type === "delete" ? (
          <del key={index} className="diff-delete">
            {run.text}
          </del>
        ) : (
          <span key={index}>{run.text}</span>
        ),
      )}
    </>
  );
}
