import { isRecord, json, refusal, type DemoReply } from "../http";
import type { RouteContext } from "../routes/route";
import { expectedRevisionOf } from "./access";

const rules: Record<string, (v: unknown) => boolean> = {
  defaultLocale: (v) => v === "en" || v === "mr",
  timezone: (v) => v === "Asia/Kolkata",
  reviewPolicy: (v) =>
    ["single_reviewer", "second_reviewer_required", "self_allowed", "independent"].includes(
      v as string,
    ),
  staffMfaPolicy: (v) => v === "privileged" || v === "all_staff",
  printEnabled: (v) => typeof v === "boolean",
  practiceAnalyticsEnabled: (v) => typeof v === "boolean",
  practiceDetailVisible: (v) => typeof v === "boolean",
  aiEnabled: (v) => typeof v === "boolean",
};

/** Changes the settings named in the body, all or none, on the revision the caller read. */
export function updateSettings({ world, body }: RouteContext): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["expectedRevision"]);
  const expected = expectedRevisionOf(body);
  const changes = Object.entries(body).filter(([k]) => k !== "expectedRevision");
  const bad = changes.filter(([k, v]) => !(rules[k]?.(v) ?? false)).map(([k]) => k);
  if (expected === null) bad.unshift("expectedRevision");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const settings = world.data.settings;
  if (expected !== settings.revision) return refusal(409, "REVISION_CONFLICT");
  Object.assign(settings, Object.fromEntries(changes));
  settings.revision += 1;
  return json(200, structuredClone(settings));
}
