// The project model in one import: records' helpers, built-in projects and
// the pure functions every part of the page uses.
export { newId, nowIso } from "./records";
export { countWords } from "./words";
export { binderTypeLabel, entityTypeLabel, statusLabel } from "./labels";
export { DIFF_CELL_BUDGET, diffTokens } from "./diff";
export { createProjectTemplate, defaultTimelineThreads, demoProject, makeBinderItem, makeDocument, makeEntity } from "./projects";
export { SAMPLE_PROJECT_ID, buildSampleProject } from "./sampleProject";
export { normalizeProjectState } from "./normalize";
export {
  EDITOR_FONT_STACKS,
  clampSplitRatio,
  collectDescendants,
  editorFontStack,
  firstEntityId,
  firstWritableItem,
  readSceneMetadata,
  withSceneMetadata,
  type EditorFont,
} from "./workspaceModel";
