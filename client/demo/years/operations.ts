import type { AcademicYear } from "../../core/service/catalogue/records";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { hasControl } from "../../core/controlCharacters";
import { codePointLength } from "../../core/codePoints";
import { indiaDate, isIsoDate } from "../dates";
import { asAdmin } from "../people/access";
import type { RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import {
  applyRollover,
  checkPlan,
  fingerprintOf,
  openWorkOf,
  previewOf,
  yearRefusal,
} from "./rollover";
import { yearsOf } from "./state";

const KEY_MAX = 200;

function addYear({ world, body }: RouteContext): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["label", "startsOn", "endsOn"]);
  const label = typeof body.label === "string" ? body.label.trim() : "";
  const years = world.data.academicYears;
  const bad: string[] = [];
  const taken = years.some((y) => y.label.toLowerCase() === label.toLowerCase());
  if (codePointLength(label) < 4 || codePointLength(label) > 20 || hasControl(label) || taken)
    bad.push("label");
  if (!isIsoDate(body.startsOn)) bad.push("startsOn");
  if (!isIsoDate(body.endsOn) || (isIsoDate(body.startsOn) && body.endsOn <= body.startsOn))
    bad.push("endsOn");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const startsOn = body.startsOn as string;
  const endsOn = body.endsOn as string;
  // Years follow one another: no day belongs to two of them.
  if (years.some((y) => startsOn <= y.endsOn && y.startsOn <= endsOn))
    return refusal(400, "VALIDATION_FAILED", ["startsOn", "endsOn"]);
  const today = indiaDate(world.now());
  const current =
    !years.some((y) => y.status === "current") && startsOn <= today && today <= endsOn;
  const year: AcademicYear = {
    id: world.newId("ay"),
    label,
    startsOn,
    endsOn,
    status: current ? "current" : "planned",
  };
  years.push(year);
  years.sort((a, b) => a.startsOn.localeCompare(b.startsOn));
  return json(201, structuredClone(year));
}

function previewPlan({ world, body }: RouteContext): DemoReply {
  const checked = checkPlan(world, body);
  if ("status" in checked) return checked;
  const refused = yearRefusal(checked);
  if (refused) return refused;
  const { planHash, rows, conflicts } = previewOf(world, checked);
  return json(200, { planHash, rows, conflicts, openWork: openWorkOf(world, checked) });
}

// A commit is answered once per operation key: the same key and plan give the first result
// again (nothing is enrolled twice); the same key with another plan is refused.
function commitPlan({ world, body }: RouteContext, caller: DemoMembership): DemoReply {
  const key = isRecord(body) && typeof body.operationKey === "string" ? body.operationKey : "";
  if (key === "" || key.length > KEY_MAX)
    return refusal(400, "VALIDATION_FAILED", ["operationKey"]);
  const checked = checkPlan(world, body);
  if ("status" in checked) return checked;
  const state = yearsOf(world);
  const slot = `${caller.schoolId}\u0000${key}`;
  const seen = state.rollovers.get(slot);
  if (seen) {
    return seen.fingerprint === fingerprintOf(checked.plan)
      ? json(200, structuredClone(seen.result))
      : refusal(409, "OPERATION_KEY_REUSED");
  }
  const refused = yearRefusal(checked);
  if (refused) return refused;
  const preview = previewOf(world, checked);
  // The school changed since the admin looked: the preview no longer says what would happen.
  if (!isRecord(body) || body.planHash !== preview.planHash)
    return refusal(409, "REVISION_CONFLICT", ["planHash"]);
  if (preview.conflicts.length > 0) return refusal(409, "ROLLOVER_CONFLICTS");
  // Attempts, marks and releases of the old year must be settled before its students move on.
  if (openWorkOf(world, checked).length > 0) return refusal(409, "YEAR_HAS_OPEN_WORK");
  const result = applyRollover(world, checked, preview, world.newId("roll"));
  state.rollovers.set(slot, { fingerprint: fingerprintOf(checked.plan), result });
  return json(201, structuredClone(result));
}

// Years and rollovers change the whole school: they need "school.admin".
export const academicYears = asAdmin([], ({ world }) =>
  json(200, { academicYears: structuredClone(world.data.academicYears) }),
);
export const createYear = asAdmin(["school.admin"], addYear);
export const previewRollover = asAdmin(["school.admin"], previewPlan);
export const commitRollover = asAdmin(["school.admin"], commitPlan);
