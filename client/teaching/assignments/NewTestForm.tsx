import { TEST_TITLE_MAX } from "../../core/service/catalogue/limits";
import { useId, useMemo, useState } from "react";
import type { FormEvent } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import type { Classroom, PaperSummary } from "../../core/service/catalogue/records";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import {
  chosenRecipients,
  emptyForm,
  needOf,
  offeredStudents,
  saveDraft,
  STEPS,
  type PendingDraft,
  type Step,
  type TestForm,
} from "./newTest";
import { TestPaperStep } from "./TestPaperStep";
import { TestRecipientsStep } from "./TestRecipientsStep";
import { TestScheduleStep } from "./TestScheduleStep";

type Calls = {
  teacher: "assignment" | "createAssignment";
  teacherRoster: "setRecipients" | "students";
};

export interface NewTestFormProps {
  papers: readonly PaperSummary[];
  classrooms: readonly Classroom[];
  onCreated(): void;
}

/** The three-step form that saves a class test as a draft. */
export function NewTestForm({ papers, classrooms, onCreated }: NewTestFormProps) {
  const { t } = useI18n();
  const deps = useAppDeps();
  const api = useApi<Calls>();
  const member = useMember();
  const runner = useActionRunner();
  const ids = useId();
  const [form, setForm] = useState<TestForm>(emptyForm);
  const [step, setStep] = useState<Step>("paper");
  const [pending, setPending] = useState<PendingDraft | null>(null);
  const now = deps.now();

  const published = papers.filter((p) => p.state === "published");
  const mine = classrooms.filter((c) => c.teacherMembershipIds.includes(member.membershipId));
  const paper = published.find((p) => p.id === form.paperId) ?? null;
  const classroom = mine.find((c) => c.id === form.classroomId) ?? null;

  const roster = useScreenRead(async () => {
    if (form.classroomId === "") return ok([]);
    return api.teacherRoster.students(member.schoolId, form.classroomId);
  }, [api, member.schoolId, form.classroomId]);
  const offered = useMemo(
    () => (roster.state.kind === "ready" ? offeredStudents(roster.state.value) : null),
    [roster.state],
  );
  const recipients = chosenRecipients(offered, form.excluded);
  const locked = pending !== null;
  const frozen = locked || runner.busy;
  const stepIndex = STEPS.indexOf(step);
  const need = needOf(step, form, recipients, now);
  const anyNeed = STEPS.some((s) => needOf(s, form, recipients, now) !== null);

  const edit = (change: Partial<TestForm>) => {
    if (frozen) return;
    setForm((f) => ({ ...f, ...change }));
  };

  const choosePaper = (paperId: string) => {
    const chosen = published.find((p) => p.id === paperId);
    edit({
      paperId,
      ...(form.title.trim() === "" && chosen
        ? { title: chosen.title.slice(0, TEST_TITLE_MAX) }
        : {}),
    });
  };

  const save = async () => {
    if (runner.busy || anyNeed) return;
    const res = await runner.run(() =>
      saveDraft(
        {
          schoolId: member.schoolId,
          createAssignment: api.teacher.createAssignment,
          assignment: api.teacher.assignment,
          setRecipients: api.teacherRoster.setRecipients,
        },
        form,
        recipients,
        pending,
        deps.now(),
        setPending,
      ),
    );
    if (!res?.ok) return;
    setForm((f) => ({ ...f, title: "", instructions: "", excluded: new Set() }));
    setStep("paper");
    onCreated();
  };

  const next = () => {
    if (need !== null || frozen) return;
    setStep(STEPS[Math.min(stepIndex + 1, STEPS.length - 1)]!);
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (step === "when" || locked) void save();
    else next();
  };

  return (
    <form
      className="vx-card vx-stack"
      data-testid="new-test-form"
      aria-labelledby={`${ids}-title`}
      onSubmit={onSubmit}
      noValidate
    >
      <h2 id={`${ids}-title`}>{t("desktop.teacher.tests.newTitle")}</h2>
      <ol className="vx-steps" data-testid="test-steps">
        {STEPS.map((s, i) => (
          <li
            key={s}
            aria-current={s === step ? "step" : undefined}
            data-done={i < stepIndex || undefined}
          >
            {t(`mobile.teacher.rd.sched.step.${s}`)}
          </li>
        ))}
      </ol>
      <p className="vx-muted" data-testid="test-step">
        {t("mobile.teacher.rd.sched.eyebrow", {
          n: stepIndex + 1,
          step: t(`mobile.teacher.rd.sched.step.${step}`),
        })}
      </p>
      {locked ? (
        <div className="vx-notice vx-notice--warning" role="alert" data-testid="recipients-retry">
          <p>{t("mobile.teacher.tests.recipientsRetry")}</p>
          <div>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              data-testid="discard-draft"
              disabled={runner.busy}
              onClick={() => {
                runner.clearError();
                setPending(null);
              }}
            >
              {t("desktop.teacher.tests.discardPending")}
            </button>
          </div>
        </div>
      ) : null}

      {step === "paper" ? (
        <TestPaperStep
          ids={ids}
          form={form}
          frozen={frozen}
          published={published}
          choosePaper={choosePaper}
          edit={edit}
        />
      ) : null}
      {step === "who" ? (
        <TestRecipientsStep
          ids={ids}
          form={form}
          frozen={frozen}
          mine={mine}
          paper={paper}
          classroom={classroom}
          roster={roster}
          offered={offered}
          recipients={recipients}
          edit={edit}
        />
      ) : null}
      {step === "when" ? (
        <TestScheduleStep ids={ids} form={form} frozen={frozen} now={now} edit={edit} />
      ) : null}

      <p className="vx-notice vx-notice--info" role="note" data-testid="lab-mode-note">
        {t("desktop.teacher.tests.labNote")}
      </p>
      <ActionErrorNotice error={runner.error} />
      <p className="vx-field-hint" data-testid="test-need" aria-live="polite">
        {need ? t(`mobile.teacher.rd.sched.need.${need}`) : ""}
      </p>
      <div className="vx-cluster">
        {stepIndex > 0 && !locked ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="test-back"
            disabled={runner.busy}
            onClick={() => setStep(STEPS[stepIndex - 1]!)}
          >
            {t("desktop.teacher.tests.back")}
          </button>
        ) : null}
        {step === "when" || locked ? (
          <button
            type="submit"
            className="vx-button vx-button--primary"
            data-testid="create-test"
            disabled={runner.busy || anyNeed}
            aria-busy={runner.busy || undefined}
          >
            {t("desktop.teacher.tests.saveDraft")}
          </button>
        ) : (
          <button
            type="submit"
            className="vx-button vx-button--primary"
            data-testid="test-next"
            disabled={need !== null || frozen}
          >
            {t("desktop.teacher.tests.next", {
              step: t(`mobile.teacher.rd.sched.step.${STEPS[stepIndex + 1]!}`),
            })}
          </button>
        )}
      </div>
    </form>
  );
}
