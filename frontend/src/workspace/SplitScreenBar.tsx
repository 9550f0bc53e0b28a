// The two halves of the split screen and the divider between them. What
// each half shows, and every change of the split, come from the workspace
// through props and callbacks.
import type { PointerEvent, ReactNode } from "react";
import type { PaneSide, PaneType } from "../model/splitState";
import { SplitPaneHeader } from "./SplitPaneHeader";
import "./splitScreen.css";

export interface SplitScreenBarProps {
  activePane: PaneSide;
  leftPaneType: PaneType;
  rightPaneType: PaneType;
  leftPaneLocked: boolean;
  rightPaneLocked: boolean;
  leftPaneTitle: string;
  rightPaneTitle: string;
  /** The left half's share of the width, in percent. */
  splitRatio: number;
  isDraggingSplit: boolean;
  onSetActivePane(side: PaneSide): void;
  onSetLeftPaneType(type: PaneType): void;
  onSetRightPaneType(type: PaneType): void;
  onToggleLeftLock(): void;
  onToggleRightLock(): void;
  onSwapPanes(): void;
  onExpandPane(side: PaneSide): void;
  onResetSplit(): void;
  onStartDrag(e: PointerEvent): void;
  renderPaneContent(side: PaneSide): ReactNode;
}

export function SplitScreenBar(props: SplitScreenBarProps) {
  const { splitRatio } = props;
  const half = (side: PaneSide) => {
    const left = side === "left";
    return (
      <div
        key={side}
        className={"split-pane split-pane-" + side + (props.activePane === side ? " active-pane" : "")}
        style={{ flexBasis: (left ? splitRatio : 100 - splitRatio) + "%" }}
        onMouseDown={() => props.onSetActivePane(side)}
      >
        <SplitPaneHeader
          pane={side}
          type={left ? props.leftPaneType : props.rightPaneType}
          onChangeType={left ? props.onSetLeftPaneType : props.onSetRightPaneType}
          locked={left ? props.leftPaneLocked : props.rightPaneLocked}
          onToggleLock={left ? props.onToggleLeftLock : props.onToggleRightLock}
          onSwap={props.onSwapPanes}
          onExpand={() => props.onExpandPane(side)}
          title={left ? props.leftPaneTitle : props.rightPaneTitle}
        />
        <div className="split-pane-body">{props.renderPaneContent(side)}</div>
      </div>
    );
  };
  return (
    <div className={"split-screen-container" + (props.isDraggingSplit ? " dragging" : "")}>
      {splitRatio > 0 && half("left")}
      {splitRatio > 0 && splitRatio < 100 && (
        <div
          className={"split-divider" + (props.isDraggingSplit ? " dragging" : "")}
          title="拖拽调整分屏宽度，双击恢复 50/50"
          onPointerDown={props.onStartDrag}
          onDoubleClick={props.onResetSplit}
        />
      )}
      {splitRatio < 100 && half("right")}
    </div>
  );
}
