import type { ApiSlice } from "../service";
import type { AppInfo } from "../service/config";
import { isBelowMinimum } from "./version";

export type CompatibilityOutcome = { kind: "ok" } | { kind: "update_required"; minimum: string };

// An unreachable or failing check never blocks the client; the service still answers 426 when
// it truly refuses this version.
export async function checkCompatibility(
  api: ApiSlice<{ session: "compatibility" }>,
  app: AppInfo,
): Promise<CompatibilityOutcome> {
  const answer = await api.session.compatibility(app.platform, app.version);
  if (!answer.ok) return { kind: "ok" };
  const { minimum, supported } = answer.value;
  if (!supported || isBelowMinimum(app.version, minimum)) {
    return { kind: "update_required", minimum: minimum ?? "" };
  }
  return { kind: "ok" };
}
