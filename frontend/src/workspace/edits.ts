// The two edits the writing view needs from the workspace: a chapter's title
// and its text. The binder operations add the rest of the workspace edits.
import type { ProjectState } from "./records";
import { nowIso } from "./records";

export function setItemTitle(project: ProjectState, itemId: string, title: string): ProjectState {
  return { ...project, binder: project.binder.map((i) => (i.id === itemId ? { ...i, title } : i)) };
}

/** The item's document gets the text; an item without a document changes nothing. */
export function setDocumentText(project: ProjectState, itemId: string, content: string): ProjectState {
  if (!project.documents.some((d) => d.binderItemId === itemId)) return project;
  return {
    ...project,
    documents: project.documents.map((d) => (d.binderItemId === itemId ? { ...d, content, updatedAt: nowIso() } : d)),
  };
}
