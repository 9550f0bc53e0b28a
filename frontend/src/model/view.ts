// The views of the editor pane: the writing view and the planning and
// reference views beside it.
export type WorkspaceView = "write" | "board" | "outline" | "timeline" | "bible" | "tracker";
