// The first-run guide over the workspace while the store says it is open.
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { OnboardingGuide } from "./OnboardingGuide";
import { closeOnboarding, importSampleFromGuide } from "./onboardingFlows";

export function OnboardingSlot() {
  const store = useWorkspaceStore();
  const open = useWorkspace((s) => s.dialogs.onboardingOpen);
  if (!open) return null;
  return <OnboardingGuide onClose={() => closeOnboarding(store)} onImportSample={() => void importSampleFromGuide(store)} />;
}
