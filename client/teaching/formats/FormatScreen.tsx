import { useState } from "react";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { HOME } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Result } from "../../core/result";
import type { FormatView, Readiness } from "../../core/service/catalogue/teacherFormats";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { levelLabel } from "../ui/levels";
import { FormatMatrix, PlanRanges } from "./FormatMatrix";
import { matrixChanged, matrixInvalid, NO_EDITS, sectionsToSave, type CellEdits } from "./matrix";
import { displayName } from "./names";
import { formatOffers } from "./offers";

type Calls = {
  teacherFormats:
    | "approve"
    | "compile"
    | "defaults"
    | "fork"
    | "format"
    | "publish"
    | "readiness"
    | "setDefault"
    | "updateDraft";
};

type Notice = "saved" | "approved" | "published" | "defaulted";

const NOTICE_KEY = {
  saved: "desktop.teacher.formats.saved",
  approved: "desktop.teacher.formats.approved",
  published: "desktop.teacher.formats.published",
  defaulted: "desktop.teacher.formats.defaulted",
} as const;

// The matrix typed here belongs to one state of the version; a new state starts it afresh.
function basisOf(view: FormatView): string {
  const v = view.version;
  return `${v.id}|${v.revision}|${v.compiledHash ?? ""}|${view.reviews.length}`;
}

/** One format version (route `format` with `versionId`). */
export function FormatScreen({ route, navigate, parent }: ScreenPropsOf<"format">) {
  const { t, locale } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const { versionId } = route.params;
  const read = useScreenRead(
    () => api.teacherFormats.format(member.schoolId, versionId),
    [api, member.schoolId, versionId],
  );
  // What this visit learnt survives the reload after each action, but not a move to another version.
  const [visit, setVisit] = useState<{
    versionId: string;
    notice: Notice | null;
    readiness: Readiness | null;
  }>({ versionId, notice: null, readiness: null });
  if (visit.versionId !== versionId) setVisit({ versionId, notice: null, readiness: null });
  const heading =
    read.state.kind === "ready"
      ? displayName(read.state.value.version, locale)
      : t("admin.formats.label");

  return (
    <section className="vx-page vx-stack" data-testid="format-detail">
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.formats.back")}
        </button>
      </div>
      <h1>{heading}</h1>
      <p className="vx-muted">{t("admin.formats.honesty")}</p>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(view) => (
          <FormatBody
            view={view}
            reload={read.reload}
            notice={visit.versionId === versionId ? visit.notice : null}
            setNotice={(notice) => setVisit((v) => ({ ...v, notice }))}
            readiness={visit.versionId === versionId ? visit.readiness : null}
            setReadiness={(readiness) => setVisit((v) => ({ ...v, readiness }))}
            onForked={(id) => navigate({ name: "format", params: { versionId: id } })}
          />
        )}
      </ScreenReadView>
    </section>
  );
}

function FormatBody({
  view,
  reload,
  notice,
  setNotice,
  readiness,
  setReadiness,
  onForked,
}: {
  view: FormatView;
  reload(): void;
  notice: Notice | null;
  setNotice(notice: Notice | null): void;
  readiness: Readiness | null;
  setReadiness(readiness: Readiness): void;
  onForked(versionId: string): void;
}) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const runner = useActionRunner();
  const [local, setLocal] = useState<{ basis: string; edits: CellEdits }>({
    basis: basisOf(view),
    edits: NO_EDITS,
  });
  const [confirmDefault, setConfirmDefault] = useState(false);

  const basis = basisOf(view);
  if (local.basis !== basis) setLocal({ basis, edits: NO_EDITS });
  const edits = local.basis === basis ? local.edits : NO_EDITS;

  const v = view.version;
  const sections = v.definition.sections;
  const changed = matrixChanged(sections, edits);
  const offers = formatOffers(view, changed, member);
  const school = member.schoolId;

  const act = async <T,>(action: () => Promise<Result<T>>, done?: Notice) => {
    setNotice(null);
    const res = await runner.run(action);
    if (!res?.ok) return null;
    if (done) setNotice(done);
    reload();
    return res.value;
  };

  const save = () => {
    if (matrixInvalid(edits)) return;
    const toSave = sectionsToSave(sections, edits);
    void act(
      () =>
        api.teacherFormats.updateDraft(school, v.id, {
          expectedRevision: v.revision,
          sections: toSave,
        }),
      "saved",
    );
  };

  const fork = async () => {
    setNotice(null);
    const res = await runner.run(() => api.teacherFormats.fork(school, v.id));
    if (res?.ok) onForked(res.value.version.id);
  };

  const check = async () => {
    setNotice(null);
    const res = await runner.run(() => api.teacherFormats.readiness(school, v.id));
    if (res?.ok) setReadiness(res.value);
  };

  // The slot's current default names the revision this change must build on (0 for none).
  const makeDefault = () => {
    setConfirmDefault(false);
    void act(async () => {
      const defaults = await api.teacherFormats.defaults(school);
      if (!defaults.ok) return defaults;
      const entry = defaults.value.find(
        (d) => d.classLevel === v.definition.classLevel && d.slot === v.slot,
      );
      return api.teacherFormats.setDefault(school, v.id, entry?.revision ?? 0);
    }, "defaulted");
  };

  const plan = offers.showPlan ? v.plan : null;

  return (
    <>
      {notice ? (
        <p className="vx-notice vx-notice--success" role="status" data-testid="format-notice">
          {t(NOTICE_KEY[notice])}
        </p>
      ) : null}
      <ActionErrorNotice error={runner.error} />
      <div className="vx-card vx-stack-tight" data-testid="format-summary">
        <p>
          {t(`admin.formats.state.${v.state}`)}
          {" · "}
          {levelLabel(v.definition.classLevel)}
          {" · "}
          {v.slot === "unit_test" ? t("desktop.teacher.formats.slot.unit_test") : v.slot}
        </p>
        {v.state === "draft" && !plan ? (
          <p className="vx-muted" data-testid="format-not-compiled">
            {t("desktop.teacher.formats.notCompiled")}
          </p>
        ) : null}
        {plan ? (
          <>
            <p data-testid="format-plan">
              {plan.valid
                ? t("admin.formats.valid", { marks: plan.countedMarks })
                : t("admin.formats.invalid")}
            </p>
            {plan.diagnostics.length > 0 ? (
              <ul data-testid="format-diagnostics">
                {plan.diagnostics.map((d, i) => (
                  <li key={i}>
                    {`${t(`desktop.teacher.formats.severity.${d.severity}`)}: ${[
                      d.code,
                      d.sectionId,
                      d.chapterKey,
                    ]
                      .filter((part) => part !== null && part !== "")
                      .join(" ")}`}
                  </li>
                ))}
              </ul>
            ) : null}
          </>
        ) : null}
      </div>

      <FormatMatrix
        version={v}
        edits={edits}
        editable={offers.edit}
        disabled={runner.busy}
        onEdit={(next) => {
          if (runner.busy) return;
          setNotice(null);
          setLocal({ basis, edits: next });
        }}
      />
      {plan ? <PlanRanges version={v} plan={plan} /> : null}

      <div className="vx-cluster">
        {offers.save ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="format-save"
            disabled={runner.busy || matrixInvalid(edits)}
            onClick={save}
          >
            {t("desktop.teacher.formats.save")}
          </button>
        ) : null}
        {offers.compile ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="format-compile"
            disabled={runner.busy}
            onClick={() => void act(() => api.teacherFormats.compile(school, v.id, v.revision))}
          >
            {t("desktop.teacher.formats.compile")}
          </button>
        ) : null}
        {offers.approve ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="format-approve"
            disabled={runner.busy}
            onClick={() =>
              void act(() => api.teacherFormats.approve(school, v.id, v.compiledHash!), "approved")
            }
          >
            {t("desktop.teacher.formats.approve")}
          </button>
        ) : null}
        {offers.publish ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="format-publish"
            disabled={runner.busy}
            onClick={() =>
              void act(
                () => api.teacherFormats.publish(school, v.id, v.revision, v.compiledHash!),
                "published",
              )
            }
          >
            {t("desktop.teacher.formats.publish")}
          </button>
        ) : null}
        {offers.fork ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="format-fork"
            disabled={runner.busy}
            onClick={() => void fork()}
          >
            {t("desktop.teacher.formats.fork")}
          </button>
        ) : null}
        {offers.readiness ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="format-readiness"
            disabled={runner.busy}
            onClick={() => void check()}
          >
            {t("desktop.teacher.formats.readiness")}
          </button>
        ) : null}
        {offers.setDefault && readiness ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="format-default"
            disabled={runner.busy}
            onClick={() => (readiness.state === "READY" ? makeDefault() : setConfirmDefault(true))}
          >
            {t("desktop.teacher.formats.useDefault")}
          </button>
        ) : null}
      </div>
      {v.state === "published" && !readiness ? (
        <p className="vx-muted">{t("admin.formats.readinessFirst")}</p>
      ) : null}
      {readiness ? (
        <p
          className={
            readiness.state === "READY"
              ? "vx-notice vx-notice--success"
              : "vx-notice vx-notice--warning"
          }
          role="status"
          data-testid="format-readiness-state"
        >
          {readiness.state === "STALE"
            ? t("desktop.teacher.formats.stale")
            : t(`admin.bank.state.${readiness.state}`)}
        </p>
      ) : null}
      {confirmDefault ? (
        <ConfirmDialog
          testId="format-default-confirm"
          title={t("desktop.teacher.formats.defaultConfirmTitle")}
          body={t("desktop.teacher.formats.defaultConfirmBody")}
          confirmLabel={t("desktop.teacher.formats.useDefault")}
          onConfirm={makeDefault}
          onCancel={() => setConfirmDefault(false)}
        />
      ) : null}
    </>
  );
}
