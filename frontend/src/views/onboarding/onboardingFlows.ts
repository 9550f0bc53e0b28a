// Showing and closing the first-run guide. Every way of closing it marks it
// completed, so it does not open again at the next start.
import { STORAGE_KEYS, removeKey, writeFlag } from "../../host/storageKeys";
import { importSampleProject } from "../../state/projectFlows";
import type { WorkspaceStore } from "../../state/workspaceStore";

export function closeOnboarding(store: WorkspaceStore): void {
  writeFlag(STORAGE_KEYS.onboardingCompleted, true);
  store.updateDialogs({ onboardingOpen: false });
}

export async function importSampleFromGuide(store: WorkspaceStore): Promise<void> {
  await importSampleProject(store);
  closeOnboarding(store);
}

/** Forgets the completion and shows the guide again from its first step. */
export function restartOnboarding(store: WorkspaceStore): void {
  removeKey(STORAGE_KEYS.onboardingCompleted);
  store.updateDialogs({ onboardingOpen: true });
}
