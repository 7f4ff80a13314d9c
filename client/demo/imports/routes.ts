import type { RightsBasis } from "../../core/service/catalogue/records";
import { passes, type Gate } from "../bank/routes";
import { bankArea } from "../bank/state";
import { isRecord, json, noContent, refusal, replyTo, type DemoReply, type Outcome } from "../http";
import { memberOf, type DemoOperations, type RouteContext } from "../routes/route";
import { demoStorage } from "../storage/storage";
import type { DemoMembership } from "../world/types";
import type { DemoImports } from "./operations";
import type { DemoImport } from "./record";
import { importsOf } from "./state";
import { expectedRevisionOf, missingRevision } from "../revision";

const kinds: Record<string, string> = {
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  csv: "text/csv",
  json: "application/json",
};
const rightsBases = ["school_original", "licensed", "public_domain", "permission_granted"];

type Run = (
  ctx: RouteContext,
  member: DemoMembership,
  imports: DemoImports,
) => DemoReply | Promise<DemoReply>;

function gated(gate: Gate, run: Run): (ctx: RouteContext) => Promise<DemoReply> {
  return async (ctx) => {
    const member = memberOf(ctx);
    if (!passes(member, gate)) return refusal(403, "PERMISSION_DENIED");
    return run(ctx, member, await importsOf(ctx.world));
  };
}

// The revision a write read, or the refusal of a request without one.
function withRevision(body: unknown, run: (revision: number) => DemoReply): DemoReply {
  const revision = expectedRevisionOf(body);
  return revision === null ? missingRevision() : run(revision);
}

// The import's view after a step, or the step's refusal.
const viewAfter = (imports: DemoImports, outcome: Outcome<DemoImport>): DemoReply =>
  replyTo(outcome, (imp) => json(200, imports.view(imp)));

function createFileImport(
  { world, body, origin }: RouteContext,
  member: DemoMembership,
  imports: DemoImports,
): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["source"]);
  const bad: string[] = [];
  if (body.source !== "file") bad.push("source");
  const kind = typeof body.fileKind === "string" ? body.fileKind : "";
  if (!(kind in kinds)) bad.push("fileKind");
  else if (body.contentType !== kinds[kind]) bad.push("contentType");
  if (!Number.isInteger(body.byteSize) || (body.byteSize as number) < 1) bad.push("byteSize");
  const rights = body.defaultRightsBasis;
  if (!(rights === null || rightsBases.includes(rights as string))) bad.push("defaultRightsBasis");
  if (typeof body.curriculumId !== "string") bad.push("curriculumId");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const curriculum = bankArea(world).bank.curriculum(body.curriculumId as string);
  if (!curriculum) return refusal(404, "NOT_FOUND");
  const created = imports.createFileImport(
    member.membershipId,
    curriculum,
    kind as "csv",
    body.byteSize as number,
    rights as RightsBasis | null,
  );
  if (!created.ok) return created.refusal;
  const imp = created.value;
  const grant = demoStorage(world).grant(origin, {
    folder: `imports/${imp.record.id}`,
    contentType: kinds[kind]!,
    contentLength: body.byteSize as number,
  });
  imp.uploadKey = grant.uploadKey;
  return json(201, { view: imports.view(imp), upload: grant.upload });
}

function copyStarters(
  { world, body }: RouteContext,
  member: DemoMembership,
  imports: DemoImports,
): DemoReply {
  const { bank, starters } = bankArea(world);
  if (!isRecord(body) || typeof body.curriculumId !== "string")
    return refusal(400, "VALIDATION_FAILED", ["curriculumId"]);
  const curriculum = bank.curriculum(body.curriculumId);
  if (!curriculum) return refusal(404, "NOT_FOUND");
  const ids = body.starterVersionIds;
  const chosen = Array.isArray(ids)
    ? [...new Set(ids)].map((id) => starters.find((s) => s.versionId === id))
    : [];
  if (
    chosen.length === 0 ||
    chosen.some((s) => s === undefined || s.classLevel !== curriculum.version.classLevel)
  )
    return refusal(400, "VALIDATION_FAILED", ["starterVersionIds"]);
  const copied = imports.copyStarters(
    member.membershipId,
    curriculum,
    chosen as NonNullable<(typeof chosen)[number]>[],
  );
  return replyTo(copied, (imp) => json(201, imports.view(imp)));
}

export const importOperations: DemoOperations = {
  "teacherLibrary.imports": gated("staff", (_ctx, _m, imports) =>
    json(200, { imports: imports.list() }),
  ),
  "teacherImports.createFileImport": gated("content.author", createFileImport),
  "teacherImports.importView": gated("staff", ({ params }, _m, imports) =>
    viewAfter(imports, imports.find(params.importId!)),
  ),
  "teacherImports.confirmUpload": gated("content.author", async ({ params }, _m, imports) =>
    viewAfter(imports, await imports.confirmUpload(params.importId!)),
  ),
  "teacherImports.setMapping": gated("content.author", ({ params, body }, _m, imports) =>
    withRevision(body, (revision) => {
      const mapping = isRecord(body) ? body.mapping : null;
      return viewAfter(imports, imports.setMapping(params.importId!, mapping, revision));
    }),
  ),
  "teacherImports.dryRun": gated("content.author", ({ params, body }, _m, imports) =>
    withRevision(body, (revision) =>
      viewAfter(imports, imports.dryRun(params.importId!, revision)),
    ),
  ),
  "teacherImports.resolveRow": gated("content.author", ({ params, body }, _m, imports) =>
    withRevision(body, (revision) => {
      const resolution = isRecord(body) ? body.resolution : null;
      return viewAfter(
        imports,
        imports.resolveRow(params.importId!, params.rowId!, resolution, revision),
      );
    }),
  ),
  "teacherImports.commit": gated("content.author", ({ params, body }, member, imports) => {
    if (
      !isRecord(body) ||
      typeof body.idempotencyKey !== "string" ||
      !/^[A-Za-z0-9_-]{1,64}$/.test(body.idempotencyKey)
    )
      return refusal(400, "VALIDATION_FAILED", ["idempotencyKey"]);
    return replyTo(
      imports.commit(params.importId!, body.dryRunHash, member.membershipId),
      ({ imp, report }) => json(200, { view: imports.view(imp), report }),
    );
  }),
  "teacherImports.cancel": gated("content.author", ({ params, body }, _m, imports) =>
    withRevision(body, (revision) =>
      viewAfter(imports, imports.cancel(params.importId!, revision)),
    ),
  ),
  "teacherImports.rollbackPreview": gated("content.author", ({ params }, _m, imports) =>
    replyTo(imports.rollbackPreview(params.importId!), (items) => json(200, { items })),
  ),
  "teacherImports.rollback": gated("content.author", ({ params, body }, _m, imports) =>
    withRevision(body, (revision) =>
      replyTo(imports.rollback(params.importId!, revision), () => noContent()),
    ),
  ),
  "teacherLibrary.copyStarter": gated("content.author", copyStarters),
};
