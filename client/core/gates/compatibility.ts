import type { Api } from "../service";
import type { AppInfo } from "../service/config";
import { isBelowMinimum } from "./version";

export type CompatibilityOutcome = { kind: "ok" } | { kind: "update_required"; minimum: string };

// An unreachable or failing check never blocks the client; the service still answers 426 when
// it truly refuses this version.
export async function checkCompatibility(
  api: Pick<Api, "session">,
  app: AppInfo,
): Promise<CompatibilityOutcome> {
  const answer = await api.session.compatibility(app.platform, app.version);
  if (!answer.ok) return { kind: "ok" };
  const minimum = typeof answer.value.minimum === "string" ? answer.value.minimum : null;
  if (answer.value.supported === false || isBelowMinimum(app.version, minimum)) {
    return { kind: "update_required", minimum: minimum ?? "" };
  }
  return { kind: "ok" };
}
