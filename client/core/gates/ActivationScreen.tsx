import { useEffect, useMemo, useRef, useState } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { LanguageSwitch } from "../i18n/LanguageSwitch";
import type { Locale } from "../i18n/locale";
import type { Result } from "../result";
import type { Account, ApiSlice, NoticeVersion } from "../service";
import {
  createActivationService,
  type ActivationCalls,
  currentStep,
  problemOf,
  stepperSteps,
  type ActivationPlan,
  type ActivationProblem,
  type ActivationResult,
  type ActivationStep,
} from "./activation";
import { ACCOUNT_PATH } from "./GateScreen";
import "./gates.css";

export interface ActivationScreenProps {
  account: Account;
  deps: { api: ApiSlice<ActivationCalls>; shell: { openWeb(path: string): Promise<void> } };
  /** The locale controller's choose: stores the language on the device and the account. */
  onChooseLocale(locale: Locale): Promise<Result<unknown> | null>;
  onDone(): void;
  onSignOut(): void;
}

type NoticeLoad =
  { kind: "loading" } | { kind: "ready"; notice: NoticeVersion } | { kind: "failed" };

function Stepper({ plan, step }: { plan: ActivationPlan; step: ActivationStep | null }) {
  const { text } = useI18n();
  const steps = stepperSteps(plan);
  const at = step === null ? -1 : steps.indexOf(step);
  return (
    <ol className="vx-activation__stepper">
      {steps.map((entry, index) => {
        const status = at < 0 || index > at ? "todo" : index < at ? "done" : "current";
        return (
          <li
            key={entry}
            data-status={status}
            aria-current={status === "current" ? "step" : undefined}
          >
            {text(`onboarding.activate.step.${entry}`)}
          </li>
        );
      })}
    </ol>
  );
}

function Art() {
  return (
    <svg viewBox="0 0 160 120" width="160" height="120" aria-hidden="true" focusable="false">
      <rect className="vx-activation__art" x="8" y="8" width="144" height="104" rx="20" />
      <path
        d="M52 44 L80 84 L108 44"
        fill="none"
        stroke="#ff6b3d"
        strokeWidth="10"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

export function ActivationScreen({
  account,
  deps,
  onChooseLocale,
  onDone,
  onSignOut,
}: ActivationScreenProps) {
  const { t, text, locale } = useI18n();
  const service = useMemo(() => createActivationService(deps.api), [deps.api]);
  const [record, setRecord] = useState(account);
  const [advancedTo, setAdvancedTo] = useState<ActivationStep | null>(null);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<ActivationProblem | null>(null);
  const [noticeRun, setNoticeRun] = useState(0);
  const [loadedNotice, setLoadedNotice] = useState<{ key: string; load: NoticeLoad } | null>(null);
  const [agreed, setAgreed] = useState(false);
  const live = useRef(true);
  const acting = useRef(false);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const plan = service.plan(record);
  const step = currentStep(plan, advancedTo);
  const noticeKey = `${record.currentNoticeId ?? ""}#${noticeRun}`;
  const notice: NoticeLoad =
    loadedNotice?.key === noticeKey ? loadedNotice.load : { kind: "loading" };

  // One action at a time; whatever arrives after the screen was left is dropped.
  async function act<T>(
    action: () => Promise<ActivationResult<T>>,
  ): Promise<ActivationResult<T> | null> {
    if (acting.current) return null;
    acting.current = true;
    setBusy(true);
    setProblem(null);
    let outcome: ActivationResult<T>;
    try {
      outcome = await action();
    } catch {
      outcome = { ok: false, problem: "generic" };
    }
    if (!live.current) return null;
    acting.current = false;
    setBusy(false);
    if (!outcome.ok) setProblem(outcome.problem);
    return outcome;
  }

  async function refresh() {
    const outcome = await act(() => service.refresh());
    if (outcome?.ok) setRecord(outcome.value.account);
  }

  useEffect(() => {
    if (step !== "notice") return;
    let current = true;
    void service.notice(record).then((outcome) => {
      if (!current || !live.current) return;
      if (outcome.ok)
        setLoadedNotice({ key: noticeKey, load: { kind: "ready", notice: outcome.value } });
      else {
        setLoadedNotice({ key: noticeKey, load: { kind: "failed" } });
        setProblem(outcome.problem);
      }
    });
    return () => {
      current = false;
    };
  }, [step, record, service, noticeKey]);

  async function accept(noticeId: string) {
    const outcome = await act(() => service.acceptNotice(noticeId, locale));
    if (!outcome?.ok) return;
    setAdvancedTo("preferences");
    await refresh();
  }

  async function savePreferences() {
    const outcome = await act(async (): Promise<ActivationResult<void>> => {
      const saved = await onChooseLocale(locale);
      if (saved === null) return { ok: false, problem: "generic" };
      return saved.ok
        ? { ok: true, value: undefined }
        : { ok: false, problem: problemOf(saved.error) };
    });
    if (outcome?.ok) setAdvancedTo("done");
  }

  const openAccount = () => {
    deps.shell.openWeb(ACCOUNT_PATH).catch(() => undefined);
  };

  const problemBanner = problem && (
    <div className="vx-notice vx-notice--danger" role="alert" data-testid="activation-problem">
      {text(`onboarding.problem.${problem}`)}
    </div>
  );

  const signOutButton = (
    <button type="button" className="vx-button vx-button--secondary" onClick={onSignOut}>
      {t("onboarding.activate.signOut")}
    </button>
  );

  if (plan.kind === "handoff") {
    return (
      <section className="vx-gate" data-testid={`activation-handoff-${plan.reason}`}>
        <div className="vx-gate__card">
          <h1>{text(`onboarding.activate.handoff.${plan.reason}.title`)}</h1>
          <p>{text(`onboarding.activate.handoff.${plan.reason}.body`)}</p>
          {problemBanner}
          <div className="vx-gate__actions">
            <button type="button" className="vx-button vx-button--primary" onClick={openAccount}>
              {t("onboarding.activate.openWeb")}
            </button>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              aria-busy={busy}
              disabled={busy}
              onClick={() => void refresh()}
            >
              {t("onboarding.activate.checkAgain")}
            </button>
            {signOutButton}
          </div>
        </div>
      </section>
    );
  }

  return (
    <section
      className="vx-activation"
      data-testid="activation"
      aria-labelledby="vx-activation-title"
    >
      <aside className="vx-panel">
        <Art />
        <Stepper plan={plan} step={step} />
      </aside>
      <div className="vx-stack">
        <h1 id="vx-activation-title">{t("onboarding.activate.title")}</h1>
        {problemBanner}
        {step === "password" && (
          <div className="vx-card vx-stack" data-testid="activation-password">
            <h2>{t("onboarding.activate.password.title")}</h2>
            <p>{t("onboarding.activate.password.web")}</p>
            <div className="vx-gate__actions">
              <button type="button" className="vx-button vx-button--primary" onClick={openAccount}>
                {t("onboarding.activate.openWeb")}
              </button>
              <button
                type="button"
                className="vx-button vx-button--secondary"
                aria-busy={busy}
                disabled={busy}
                onClick={() => void refresh()}
              >
                {t("onboarding.activate.checkAgain")}
              </button>
            </div>
          </div>
        )}
        {step === "notice" && (
          <div className="vx-card vx-stack" data-testid="activation-notice">
            {notice.kind === "loading" && <p role="status">{t("desktop.common.loading")}</p>}
            {notice.kind === "failed" && (
              <button
                type="button"
                className="vx-button vx-button--secondary"
                data-testid="activation-notice-retry"
                onClick={() => {
                  setProblem(null);
                  setNoticeRun((value) => value + 1);
                }}
              >
                {t("desktop.common.retry")}
              </button>
            )}
            {notice.kind === "ready" && (
              <>
                <h2>{t("onboarding.activate.notice.title")}</h2>
                <p>{t("onboarding.activate.notice.body")}</p>
                <ul>
                  <li>{t("onboarding.activate.notice.point.school")}</li>
                  <li>{t("onboarding.activate.notice.point.teachers")}</li>
                  <li>{t("onboarding.activate.notice.point.rights")}</li>
                </ul>
                <details>
                  <summary>{t("onboarding.activate.notice.full")}</summary>
                  <h3>{notice.notice.title[locale] || notice.notice.title.en}</h3>
                  <p className="vx-activation__notice-body">
                    {notice.notice.body[locale] || notice.notice.body.en}
                  </p>
                </details>
                <label className="vx-choice">
                  <input
                    type="checkbox"
                    checked={agreed}
                    disabled={busy}
                    onChange={(event) => setAgreed(event.target.checked)}
                  />
                  {t("onboarding.activate.notice.agree")}
                </label>
                <div>
                  <button
                    type="button"
                    className="vx-button vx-button--primary"
                    disabled={!agreed || busy}
                    aria-busy={busy}
                    onClick={() => void accept(notice.notice.id)}
                  >
                    {t("onboarding.activate.notice.accept")}
                  </button>
                </div>
              </>
            )}
          </div>
        )}
        {step === "preferences" && (
          <div className="vx-card vx-stack" data-testid="activation-preferences">
            <h2>{t("onboarding.activate.preferences.title")}</h2>
            <p>{t("onboarding.activate.preferences.body")}</p>
            <LanguageSwitch testId="activation-lang" />
            <div>
              <button
                type="button"
                className="vx-button vx-button--primary"
                aria-busy={busy}
                disabled={busy}
                onClick={() => void savePreferences()}
              >
                {t("onboarding.activate.preferences.save")}
              </button>
            </div>
          </div>
        )}
        {step === "done" && (
          <div className="vx-card vx-stack" data-testid="activation-done">
            <h2>{t("onboarding.activate.done.title")}</h2>
            <p>{t("onboarding.activate.done.body")}</p>
            <div>
              <button type="button" className="vx-button vx-button--primary" onClick={onDone}>
                {t("onboarding.activate.done.continue")}
              </button>
            </div>
          </div>
        )}
        <div>{signOutButton}</div>
      </div>
    </section>
  );
}
