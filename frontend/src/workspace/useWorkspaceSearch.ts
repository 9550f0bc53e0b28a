// Workspace search, 150 ms after the last change of the text or of the
// project: the back end's full-text index for a folder project in the
// desktop host, the local search otherwise.
import { useEffect, useRef, useState } from "react";
import type { ProjectState, SearchHit } from "../model/records";
import { isDesktopHost, searchProject } from "../host/bridge";
import { isFolderProject } from "../model/paths";
import { localSearch } from "../model/localSearch";

export const SEARCH_DELAY_MS = 150;

export function useWorkspaceSearch(project: ProjectState, query: string) {
  const [results, setResults] = useState<SearchHit[]>([]);
  // The local search reads the project as it is when the timer fires.
  const latest = useRef(project);
  latest.current = project;
  const { id, dirPath } = project;

  useEffect(() => {
    if (!query.trim()) {
      setResults([]);
      return;
    }
    let live = true;
    const timer = setTimeout(async () => {
      if (isDesktopHost() && isFolderProject(dirPath)) {
        const hits = await searchProject(dirPath, query);
        if (live && hits) setResults(hits);
      } else {
        setResults(localSearch(latest.current, query));
      }
    }, SEARCH_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [query, id, dirPath]);

  return { results, setResults };
}
