import type { FormatSection } from "../../core/service/catalogue/records";
import { questionTypes } from "../../shared/model/types";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { isStaff, memberOf, type RouteContext } from "../routes/route";
import { secondReviewerRequired as policyRequiresSecond } from "../school/reviewPolicy";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { compiledHashOf, compilePlan, itemsFromMatrix } from "./compile";
import { checkReadiness } from "./readiness";
import { formatOf, formatsOf, type DemoFormat } from "./state";
import { expectedRevisionOf, revisionConflict, revisionRefusal } from "../revision";

const COPY = "(school copy)";
const COPY_MR = "(शाळेची प्रत)";

// Under a second-reviewer policy, whoever copied or changed a version may not approve it.
export function secondReviewerRequired(world: DemoWorld): boolean {
  return policyRequiresSecond(world.data.settings.reviewPolicy);
}

function viewOf(format: DemoFormat) {
  return {
    version: structuredClone(format.version),
    reviews: format.reviews.map((r) => ({
      compiledHash: r.compiledHash,
      reviewedAt: r.reviewedAt,
    })),
  };
}

/** Compiles a version in place: the plan, and the hash of this revision. */
export function compileInPlace(format: DemoFormat): void {
  const v = format.version;
  v.plan = compilePlan(v.definition);
  v.compiledRevision = v.revision;
  v.compiledHash = compiledHashOf(v);
}

type Found = { format: DemoFormat; member: DemoMembership } | DemoReply;
const failed = (f: Found): f is DemoReply => "status" in f;

// The version a write names, for a member holding the capability the write needs.
function writable(ctx: RouteContext, capability: string): Found {
  const member = memberOf(ctx);
  if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
  const format = formatOf(formatsOf(ctx.world), ctx.params.versionId ?? "");
  if (!format) return refusal(404, "NOT_FOUND");
  if (!member.capabilities.includes(capability)) return refusal(403, "PERMISSION_DENIED");
  return { format, member };
}

function isCell(v: unknown): boolean {
  return Number.isInteger(v) && (v as number) >= 0 && (v as number) <= 99;
}

// The sections a save sends: the same rows in the same order, only their matrix changed.
function readSections(current: FormatSection[], sent: unknown): FormatSection[] | null {
  if (!Array.isArray(sent) || sent.length !== current.length) return null;
  const out: FormatSection[] = [];
  for (let i = 0; i < sent.length; i += 1) {
    const s: unknown = sent[i];
    const was = current[i]!;
    if (!isRecord(s) || !isRecord(s.chapterOffered)) return null;
    const same =
      s.id === was.id &&
      s.code === was.code &&
      s.responseType === was.responseType &&
      (questionTypes as readonly string[]).includes(s.responseType as string) &&
      s.marksPerItem === was.marksPerItem &&
      s.countedItems === was.countedItems;
    if (!same || !Object.values(s.chapterOffered).every(isCell)) return null;
    const section = structuredClone(s) as unknown as FormatSection;
    section.offeredItems = itemsFromMatrix(section);
    out.push(section);
  }
  return out;
}

export function updateDraft(ctx: RouteContext): DemoReply {
  const found = writable(ctx, "content.author");
  if (failed(found)) return found;
  const { format, member } = found;
  const v = format.version;
  if (v.state !== "draft") return refusal(409, "FORMAT_NOT_DRAFT");
  const wrongRevision = revisionRefusal(expectedRevisionOf(ctx.body), v.revision);
  if (wrongRevision) return wrongRevision;
  const sections = readSections(
    v.definition.sections,
    isRecord(ctx.body) ? ctx.body.sections : null,
  );
  if (!sections) return refusal(400, "VALIDATION_FAILED", ["sections"]);
  v.definition.sections = sections;
  v.revision += 1;
  // A change undoes the compile: the plan and its hash no longer describe this revision.
  v.plan = null;
  v.compiledHash = null;
  v.compiledRevision = null;
  if (!format.editors.includes(member.membershipId)) format.editors.push(member.membershipId);
  return json(200, viewOf(format));
}

export function compile(ctx: RouteContext): DemoReply {
  const found = writable(ctx, "content.author");
  if (failed(found)) return found;
  const { format, member } = found;
  if (format.version.state !== "draft") return refusal(409, "FORMAT_NOT_DRAFT");
  const wrongRevision = revisionRefusal(expectedRevisionOf(ctx.body), format.version.revision);
  if (wrongRevision) return wrongRevision;
  compileInPlace(format);
  if (!format.editors.includes(member.membershipId)) format.editors.push(member.membershipId);
  return json(200, viewOf(format));
}

// The compile a request names must be the version's current one.
function currentCompile(format: DemoFormat, body: unknown): DemoReply | null {
  const v = format.version;
  const hash = isRecord(body) ? body.compiledHash : undefined;
  if (typeof hash !== "string") return refusal(400, "VALIDATION_FAILED", ["compiledHash"]);
  if (v.compiledHash !== hash || v.compiledRevision !== v.revision)
    return refusal(409, "COMPILE_STALE");
  if (!v.plan?.valid) return refusal(409, "FORMAT_INVALID");
  return null;
}

export function approve(ctx: RouteContext): DemoReply {
  const found = writable(ctx, "content.review");
  if (failed(found)) return found;
  const { format, member } = found;
  if (format.version.state !== "draft") return refusal(409, "FORMAT_NOT_DRAFT");
  const stale = currentCompile(format, ctx.body);
  if (stale) return stale;
  if (secondReviewerRequired(ctx.world) && format.editors.includes(member.membershipId))
    return refusal(403, "REVIEWER_IS_AUTHOR");
  const hash = format.version.compiledHash!;
  if (!format.reviews.some((r) => r.compiledHash === hash)) {
    format.reviews.push({
      compiledHash: hash,
      reviewedAt: new Date(ctx.world.attempts.serverNow()).toISOString(),
      reviewerMembershipId: member.membershipId,
    });
  }
  return json(200, viewOf(format));
}

export function publish(ctx: RouteContext): DemoReply {
  const found = writable(ctx, "content.publish");
  if (failed(found)) return found;
  const { format } = found;
  const v = format.version;
  if (v.state !== "draft") return refusal(409, "FORMAT_NOT_DRAFT");
  const wrongRevision = revisionRefusal(expectedRevisionOf(ctx.body), v.revision);
  if (wrongRevision) return wrongRevision;
  const stale = currentCompile(format, ctx.body);
  if (stale) return stale;
  if (!format.reviews.some((r) => r.compiledHash === v.compiledHash))
    return refusal(409, "REVIEW_REQUIRED");
  v.state = "published";
  v.publishedAt = new Date(ctx.world.attempts.serverNow()).toISOString();
  v.revision += 1;
  // Publishing changes no content: the compile still describes the version.
  v.compiledRevision = v.revision;
  return json(200, viewOf(format));
}

export function fork(ctx: RouteContext): DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member) || !member.capabilities.includes("content.author"))
    return refusal(403, "PERMISSION_DENIED");
  const area = formatsOf(ctx.world);
  const sourceId = isRecord(ctx.body) ? ctx.body.sourceVersionId : undefined;
  if (typeof sourceId !== "string") return refusal(400, "VALIDATION_FAILED", ["sourceVersionId"]);
  const source = formatOf(area, sourceId);
  if (!source) return refusal(404, "NOT_FOUND");
  const s = source.version;
  if (s.state !== "published") return refusal(409, "FORMAT_NOT_PUBLISHED");
  const bare = (text: string, mark: string) => text.replace(` ${mark}`, "").trim();
  const id = ctx.world.newId("fmt");
  const copy: DemoFormat = {
    version: {
      ...structuredClone(s),
      id,
      presetKey: `school.${id}`,
      originPresetKey: s.originPresetKey ?? s.presetKey,
      originRevision: s.revision,
      parentVersionId: s.id,
      label: `${bare(s.title.en || s.label, COPY)} ${COPY}`,
      title: {
        en: `${bare(s.title.en, COPY)} ${COPY}`,
        mr: `${bare(s.title.mr, COPY_MR)} ${COPY_MR}`,
      },
      labelKind: "school_custom",
      evidence: null,
      overrides: null,
      state: "draft",
      compiledHash: null,
      compiledRevision: null,
      plan: null,
      publishedAt: null,
      revision: 1,
    },
    reviews: [],
    editors: [member.membershipId],
  };
  area.formats.push(copy);
  return json(201, viewOf(copy));
}

export function setDefault(ctx: RouteContext): DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member) || !member.capabilities.includes("content.publish"))
    return refusal(403, "PERMISSION_DENIED");
  const area = formatsOf(ctx.world);
  const body = isRecord(ctx.body) ? ctx.body : {};
  const expected = expectedRevisionOf(body);
  if (typeof body.versionId !== "string" || expected === null)
    return refusal(400, "VALIDATION_FAILED", ["versionId", "expectedRevision"]);
  const format = formatOf(area, body.versionId);
  if (!format) return refusal(404, "NOT_FOUND");
  const v = format.version;
  if (v.state !== "published") return refusal(409, "FORMAT_NOT_PUBLISHED");
  const level = v.definition.classLevel;
  const entry = area.defaults.find((d) => d.classLevel === level && d.slot === v.slot);
  if (expected !== (entry?.revision ?? 0)) return revisionConflict();
  const next = entry ?? {
    classLevel: level,
    purpose: v.definition.purpose,
    slot: v.slot,
    versionId: v.id,
    revision: 0,
  };
  next.versionId = v.id;
  next.revision += 1;
  if (!entry) area.defaults.push(next);
  return json(200, structuredClone(next));
}

function staffOnly(run: (ctx: RouteContext) => DemoReply) {
  return (ctx: RouteContext): DemoReply =>
    isStaff(memberOf(ctx)) ? run(ctx) : refusal(403, "PERMISSION_DENIED");
}

export const listFormats = staffOnly(({ world }) =>
  json(200, { formats: formatsOf(world).formats.map((f) => structuredClone(f.version)) }),
);

export const readFormat = staffOnly(({ world, params }) => {
  const found = formatOf(formatsOf(world), params.versionId ?? "");
  return found ? json(200, viewOf(found)) : refusal(404, "NOT_FOUND");
});

export const readDefaults = staffOnly(({ world }) =>
  json(200, { defaults: structuredClone(formatsOf(world).defaults) }),
);

export const checkFormat = staffOnly((ctx) => {
  const id = isRecord(ctx.body) ? ctx.body.formatVersionId : undefined;
  if (typeof id !== "string") return refusal(400, "VALIDATION_FAILED", ["formatVersionId"]);
  const area = formatsOf(ctx.world);
  const format = formatOf(area, id);
  if (!format) return refusal(404, "NOT_FOUND");
  const result = checkReadiness(ctx.world, format.version);
  area.readiness.set(result.snapshotId, result);
  return json(200, result);
});
