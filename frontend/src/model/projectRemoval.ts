// What the project-removal dialog shows: the project, and the reason it
// cannot go when it is the library's last one.
import type { ProjectLibrary } from "./records";

export const LAST_PROJECT_REASON = "必须至少保留一个小说项目。请先新建或导入另一个项目后，再删除当前项目。";

export interface RemovalRequest {
  projectId: string;
  title: string;
  dirPath?: string;
  blockedReason?: string;
}

export function requestProjectRemoval(library: ProjectLibrary, projectId: string): RemovalRequest | null {
  const project = library.projects.find((p) => p.id === projectId);
  if (!project) return null;
  const request: RemovalRequest = { projectId, title: project.title, dirPath: project.dirPath };
  if (library.projects.length <= 1) request.blockedReason = LAST_PROJECT_REASON;
  return request;
}
