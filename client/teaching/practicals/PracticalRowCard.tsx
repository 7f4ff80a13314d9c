import {
  PRACTICAL_OBSERVATION_MAX,
  PRACTICAL_REASON_MIN,
  REASON_MAX,
} from "../../core/service/catalogue/limits";
import { useId, useState } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { PracticalQueue, PracticalQueueRow } from "../../core/service/catalogue/teacher";
import type { EvidenceFiles } from "../../core/service/catalogue/teacherRecords";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { useActionRunner, type ActionRunner } from "../../core/ui/useActionRunner";
import type { LoadState } from "../../core/ui/useScreenRead";
import { useWebPage, WebPageNotice } from "../../core/ui/webPage";
import { parseWholeNumber } from "../../core/ui/wholeNumber";
import { ToneChip, type Tone } from "../ui/ToneChip";
import { filesOf, shownFileName } from "./evidence";
import { rubricFieldsOf, rubricMarks, type RubricFields } from "./rubric";

type Calls = { teacher: "gradePractical"; teacherRecords: "addObservation" | "correctPractical" };

const STATUS_TONE: Record<PracticalQueueRow["status"], Tone> = {
  graded: "success",
  submitted: "warning",
  pending: "warning",
  not_submitted: "neutral",
};

/** One student's practical: evidence, files, observations and the rubric marks. */
export function PracticalRowCard({
  queue,
  row,
  blocked,
  files,
  mayCorrect,
  reload,
  onJournal,
}: {
  queue: PracticalQueue;
  row: PracticalQueueRow;
  blocked: boolean;
  files: LoadState<EvidenceFiles>;
  mayCorrect: boolean;
  reload(): void;
  onJournal(): void;
}) {
  const { t, formatDateTime, locale } = useI18n();
  const { shell } = useAppDeps();
  const api = useApi<Calls>();
  const member = useMember();
  const ids = useId();
  const id = row.membershipId;
  const released = queue.releasedAt !== null;
  const observer = useActionRunner();
  const marker = useActionRunner();
  // One card, one action at a time: a save and an observation lock each other's inputs.
  const busy = observer.busy || marker.busy;
  const [note, setNote] = useState("");
  const showForm = row.status !== "not_submitted" && (!released || mayCorrect);

  const observe = async () => {
    const text = note.trim();
    if (text === "" || blocked || marker.busy) return;
    const result = await observer.run(() =>
      api.teacherRecords.addObservation(member.schoolId, queue.assignment.id, id, text),
    );
    if (result?.ok) {
      setNote("");
      reload();
    }
  };
  const web = useWebPage(shell.openWeb);
  const openFiles = () => {
    const lang = locale === "mr" ? "&lang=mr" : "";
    void web.open(`/admin/schools/${encodeURIComponent(member.schoolId)}?tab=practicals${lang}`);
  };

  const mine =
    files.kind === "ready" && files.value.available ? filesOf(files.value.files, id) : null;

  return (
    <li className="vx-card vx-stack-tight" data-testid={`practical-row-${id}`}>
      <div className="vx-cluster">
        <h2 className="vx-list-row__title">{row.displayName}</h2>
        <ToneChip tone={STATUS_TONE[row.status]}>
          {t(`mobile.teacher.practicals.status.${row.status}`)}
        </ToneChip>
        {row.late ? (
          <ToneChip tone="warning">{t("desktop.teacher.practicals.late")}</ToneChip>
        ) : null}
        {row.standing !== "enrolled" ? (
          <ToneChip tone="neutral" testId={`standing-${id}`}>
            {t(`desktop.teacher.practicals.standing.${row.standing}`)}
          </ToneChip>
        ) : null}
      </div>
      {row.correction?.flaggedSignoffId ? (
        <p className="vx-notice vx-notice--info" data-testid={`flagged-signoff-${id}`}>
          {t("desktop.teacher.practicals.flagged")}
        </p>
      ) : null}
      {row.evidence ? (
        <pre
          className="vx-code-block vx-answer-text"
          lang={/[\u0900-\u097f]/.test(row.evidence) ? "mr" : "en"}
        >
          {row.evidence}
        </pre>
      ) : null}
      {files.kind === "error" ? (
        <p className="vx-notice vx-notice--warning" data-testid={`files-failed-${id}`}>
          {t("mobile.teacher.practicals.filesFailed")}
        </p>
      ) : mine ? (
        <section
          className="vx-stack-tight"
          data-testid={`files-${id}`}
          aria-labelledby={`${ids}-files`}
        >
          <h3 id={`${ids}-files`} className="vx-field-label">
            {t("desktop.teacher.practicals.files")}
          </h3>
          {mine.length === 0 ? (
            <p className="vx-muted">{t("desktop.teacher.practicals.noFiles")}</p>
          ) : (
            <ul className="vx-list">
              {mine.map((f) => (
                <li key={f.id}>
                  {t("practical.files.version", {
                    n: f.versionNo,
                    name: shownFileName(f.fileName),
                  })}
                  {" · "}
                  {t(`practical.files.state.${f.state}`)}
                  {f.late ? ` · ${t("practical.files.late")}` : ""}
                </li>
              ))}
            </ul>
          )}
          {mine.some((f) => f.state === "released") ? (
            <div>
              <button
                type="button"
                className="vx-button vx-button--secondary"
                data-testid={`open-files-${id}`}
                aria-busy={web.state === "opening" || undefined}
                onClick={openFiles}
              >
                {t("desktop.teacher.practicals.openFiles")}
              </button>
              <WebPageNotice state={web.state} />
            </div>
          ) : null}
        </section>
      ) : null}
      {row.observations.length > 0 ? (
        <section data-testid={`observations-${id}`} aria-labelledby={`${ids}-obs`}>
          <h3 id={`${ids}-obs`} className="vx-field-label">
            {t("desktop.teacher.practicals.observations")}
          </h3>
          <ul className="vx-list">
            {row.observations.map((o, i) => (
              <li key={i}>
                {t("mobile.teacher.practicals.observation", {
                  when: formatDateTime(o.createdAt),
                  note: o.note,
                })}
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {!released ? (
        <div className="vx-stack-tight">
          <Field label={t("mobile.teacher.practicals.observe")} id={`${ids}-observe`}>
            {(control) => (
              <textarea
                {...control}
                rows={2}
                maxLength={PRACTICAL_OBSERVATION_MAX}
                data-testid={`observe-${id}`}
                value={note}
                disabled={blocked || busy}
                onChange={(e) => setNote(e.target.value)}
              />
            )}
          </Field>
          <ActionErrorNotice error={observer.error} />
          <div>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              data-testid={`add-observation-${id}`}
              disabled={blocked || busy || note.trim() === ""}
              onClick={() => void observe()}
            >
              {t("mobile.teacher.practicals.addObservation", { name: row.displayName })}
            </button>
          </div>
        </div>
      ) : null}
      {row.correction ? (
        <p className="vx-notice vx-notice--info" data-testid={`corrected-${id}`}>
          {t("desktop.teacher.practicals.corrected", {
            when: formatDateTime(row.correction.correctedAt),
            reason: row.correction.reason,
          })}
        </p>
      ) : null}
      {showForm ? (
        <MarksForm
          queue={queue}
          row={row}
          blocked={blocked || observer.busy}
          runner={marker}
          released={released}
          reload={reload}
        />
      ) : null}
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          data-testid={`open-journal-${id}`}
          onClick={onJournal}
        >
          {t("desktop.teacher.practicals.openJournal")}
        </button>
      </div>
    </li>
  );
}

function MarksForm({
  queue,
  row,
  blocked,
  runner,
  released,
  reload,
}: {
  queue: PracticalQueue;
  row: PracticalQueueRow;
  blocked: boolean;
  runner: ActionRunner;
  released: boolean;
  reload(): void;
}) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const ids = useId();
  const rubric = queue.assignment.rubric;
  const [typed, setTyped] = useState<RubricFields>(() => rubricFieldsOf(rubric, row));
  const [base, setBase] = useState(row.generation);
  // After a conflict the typed marks stay, with what is stored now shown beside them.
  const [conflict, setConflict] = useState(false);
  const [reason, setReason] = useState("");

  if (row.generation !== base && !conflict) {
    setBase(row.generation);
    setTyped(rubricFieldsOf(rubric, row));
  }
  const stored = conflict && row.generation !== base ? rubricFieldsOf(rubric, row) : null;
  const marks = rubricMarks(rubric, typed);
  const locked = blocked || runner.busy;
  const reasonOk = reason.trim().length >= PRACTICAL_REASON_MIN;

  const save = async () => {
    if (locked || marks === null || (released && !reasonOk)) return;
    const request = { expectedGeneration: row.generation, marks };
    const result = await runner.run<unknown>(() =>
      released
        ? api.teacherRecords.correctPractical(
            member.schoolId,
            queue.assignment.id,
            row.membershipId,
            {
              ...request,
              reason: reason.trim(),
            },
          )
        : api.teacher.gradePractical(
            member.schoolId,
            queue.assignment.id,
            row.membershipId,
            request,
          ),
    );
    if (!result) return;
    if (result.ok) {
      setConflict(false);
      setReason("");
      reload();
    } else if (result.error.code === "REVISION_CONFLICT") {
      setConflict(true);
      reload();
    }
  };

  return (
    <form
      className="vx-stack-tight"
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      {stored ? (
        <p className="vx-notice vx-notice--warning" role="alert">
          {t("desktop.teacher.practicals.conflict", { name: row.displayName })}
        </p>
      ) : null}
      <div className="vx-cluster">
        {rubric.map((c) => {
          const value = typed[c.key] ?? "";
          const invalid = value.trim() !== "" && parseWholeNumber(value, 0, c.max) === null;
          return (
            <Field
              key={c.key}
              label={t("mobile.teacher.grading.criterion", { description: c.label, max: c.max })}
              id={`${ids}-${c.key}`}
              controlClassName="vx-mark-field"
              invalid={invalid}
              hint={
                stored
                  ? t("desktop.teacher.practicals.stored", {
                      value: stored[c.key] || t("desktop.teacher.practicals.blank"),
                    })
                  : null
              }
            >
              {(control) => (
                <input
                  {...control}
                  inputMode="numeric"
                  data-testid={`practical-mark-${row.membershipId}-${c.key}`}
                  value={value}
                  disabled={locked}
                  onChange={(e) => setTyped({ ...typed, [c.key]: e.target.value })}
                />
              )}
            </Field>
          );
        })}
      </div>
      {released ? (
        <Field label={t("mobile.teacher.practicals.correctReason")} id={`${ids}-reason`}>
          {(control) => (
            <input
              {...control}
              maxLength={REASON_MAX}
              data-testid={`correct-reason-${row.membershipId}`}
              value={reason}
              disabled={locked}
              onChange={(e) => setReason(e.target.value)}
            />
          )}
        </Field>
      ) : null}
      <ActionErrorNotice error={runner.error} />
      <FormActions
        submit={
          released
            ? t("desktop.teacher.practicals.correct", { name: row.displayName })
            : t("desktop.teacher.practicals.save", { name: row.displayName })
        }
        testId={
          released ? `correct-practical-${row.membershipId}` : `save-practical-${row.membershipId}`
        }
        ready={!locked && marks !== null && (!released || reasonOk)}
        busy={runner.busy}
      />
    </form>
  );
}
