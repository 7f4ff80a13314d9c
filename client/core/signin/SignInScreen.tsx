import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { FormEvent } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { SecondFactorStrategy } from "../identity/types";
import { Field } from "../ui/Field";
import { FormActions } from "../ui/FormActions";
import { processLaunchLinks, type DeepLinkSource, type LaunchLinkGate } from "./launchLinks";
import type { CallbackOutcome, SignInFlow, StartOutcome } from "./signInFlow";
import "./signin.css";

export type Persona = "student" | "teacher" | "school_admin";

export const PERSONAS: readonly Persona[] = ["student", "teacher", "school_admin"];

/** What the screen needs of `AppDeps`; the container itself fits. */
export interface SignInDeps {
  demo: boolean;
  signIn: SignInFlow;
  deepLinks: DeepLinkSource;
  choosePersona?: (persona: Persona) => unknown;
}

export interface SignInScreenProps {
  deps: SignInDeps;
  /** Called once the user is signed in; the session root runs its checks again. */
  onSignedIn(): void;
  /** A callback left something to show (a code to enter, a problem) while the screen is hidden. */
  onAttention?: () => void;
  launchLinks?: LaunchLinkGate;
}

type Problem =
  | "no_pending"
  | "expired"
  | "state_mismatch"
  | "malformed"
  | "failed"
  | "open_failed"
  | "wrong_code";

type Mode = "idle" | "waiting" | "code";

const MIN_CODE_LENGTH = 6;
const MAX_LENGTH: Record<SecondFactorStrategy, number> = { totp: 6, backup_code: 32 };

export function SignInScreen({
  deps,
  onSignedIn,
  onAttention,
  launchLinks = processLaunchLinks,
}: SignInScreenProps) {
  const { t } = useI18n();
  const { signIn, deepLinks, demo, choosePersona } = deps;
  const [mode, setMode] = useState<Mode>("idle");
  const [problem, setProblem] = useState<Problem | null>(null);
  const [busy, setBusy] = useState(false);
  const [strategy, setStrategy] = useState<SecondFactorStrategy>("totp");
  const [strategies, setStrategies] = useState<readonly SecondFactorStrategy[]>([]);
  const [code, setCode] = useState("");

  // Bumped when the screen is left or rebuilt: anything finishing later is dropped.
  const generation = useRef(0);
  const running = useRef(false);
  const signedIn = useRef(onSignedIn);
  const attention = useRef(onAttention);
  useLayoutEffect(() => {
    signedIn.current = onSignedIn;
    attention.current = onAttention;
  });

  const applyCallback = useCallback(
    (outcome: CallbackOutcome) => {
      switch (outcome) {
        case "ignored":
          return;
        case "signed_in":
          signedIn.current();
          return;
        case "needs_code": {
          const offered = signIn.secondFactors;
          setStrategies(offered);
          setStrategy(offered[0] ?? "totp");
          setCode("");
          setProblem(null);
          setMode("code");
          attention.current?.();
          return;
        }
        default:
          setProblem(outcome);
          setMode("idle");
          attention.current?.();
      }
    },
    [signIn],
  );

  // Only leaving moves the generation on: a click made between the commit and this effect (as
  // on the welcome the page was built with) keeps its outcome.
  useEffect(() => {
    const mine = generation.current;
    let stop = () => {};
    if (!demo) {
      const handle = async (urls: string[]) => {
        if (urls.length === 0) return;
        const outcome = await signIn.handle(urls);
        if (mine === generation.current) applyCallback(outcome);
      };
      stop = deepLinks.onOpen((urls) => void handle(urls));
      void launchLinks.take(deepLinks).then((urls) => {
        if (mine === generation.current) return handle(urls);
        return undefined;
      });
    }
    return () => {
      generation.current += 1;
      running.current = false;
      stop();
      signIn.cancel();
    };
  }, [demo, signIn, deepLinks, launchLinks, applyCallback]);

  // One button action at a time; its outcome is applied only while the screen is the same.
  async function runAction(action: () => Promise<(() => void) | undefined>) {
    if (running.current) return;
    running.current = true;
    const mine = generation.current;
    setBusy(true);
    let apply: (() => void) | undefined;
    try {
      apply = await action();
    } catch {
      apply = () => {
        setProblem("failed");
        setMode("idle");
      };
    }
    if (mine !== generation.current) return;
    running.current = false;
    setBusy(false);
    apply?.();
  }

  function afterStart(outcome: StartOutcome) {
    return () => {
      if (outcome === "waiting") {
        setProblem(null);
        setMode("waiting");
      } else if (outcome !== "ignored") {
        setProblem(outcome);
        setMode("idle");
      }
    };
  }

  const start = () => runAction(async () => afterStart(await signIn.start()));

  function cancel() {
    if (running.current) return;
    signIn.cancel();
    setMode("idle");
  }

  function submitCode(event: FormEvent) {
    event.preventDefault();
    if (code.trim().length < MIN_CODE_LENGTH) return;
    void runAction(async () => {
      const outcome = await signIn.submitCode(strategy, code);
      return () => {
        if (outcome === "signed_in") {
          signedIn.current();
        } else if (outcome === "wrong_code") {
          setProblem("wrong_code");
        } else {
          setProblem(outcome);
          setMode("idle");
        }
      };
    });
  }

  function switchStrategy() {
    if (running.current) return;
    setStrategy((current) => (current === "totp" ? "backup_code" : "totp"));
    setCode("");
  }

  function choose(persona: Persona) {
    void runAction(async () => {
      await choosePersona?.(persona);
      return () => signedIn.current();
    });
  }

  const banner = problem ? (
    <div className="vx-notice vx-notice--danger" role="alert" data-testid="sign-in-error">
      {t(`desktop.signin.problem.${problem}`)}
    </div>
  ) : null;

  if (demo) {
    return (
      <section
        className="vx-signin vx-stack"
        aria-labelledby="vx-signin-heading"
        data-testid="sign-in"
      >
        <h2 id="vx-signin-heading" className="vx-signin__heading">
          {t("desktop.signin.heading")}
        </h2>
        <p className="vx-muted">{t("desktop.demo.intro")}</p>
        {banner}
        <div className="vx-stack-tight" role="group" aria-labelledby="vx-demo-personas">
          <p id="vx-demo-personas" className="vx-field-label">
            {t("desktop.demo.personas")}
          </p>
          <div className="vx-cluster">
            {PERSONAS.map((persona) => (
              <button
                key={persona}
                type="button"
                className="vx-button vx-button--primary"
                data-testid={`demo-persona-${persona}`}
                disabled={busy}
                aria-busy={busy}
                onClick={() => choose(persona)}
              >
                {t(`desktop.nav.role.${persona}`)}
              </button>
            ))}
          </div>
        </div>
      </section>
    );
  }

  const otherStrategy: SecondFactorStrategy = strategy === "totp" ? "backup_code" : "totp";
  const canSwitch = strategies.includes("totp") && strategies.includes("backup_code");

  return (
    <section
      className="vx-signin vx-stack"
      aria-labelledby="vx-signin-heading"
      data-testid="sign-in"
    >
      <h2 id="vx-signin-heading" className="vx-signin__heading">
        {t("desktop.signin.heading")}
      </h2>
      <p className="vx-muted">{t("desktop.signin.intro")}</p>

      {mode === "idle" && (
        <>
          {banner}
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid="sign-in-start"
              disabled={busy}
              aria-busy={busy}
              onClick={() => void start()}
            >
              {t("desktop.signin.start")}
            </button>
          </div>
        </>
      )}

      {mode === "waiting" && (
        <>
          <div className="vx-signin__waiting" role="status" data-testid="sign-in-waiting">
            <span className="vx-spinner" aria-hidden="true" />
            <div className="vx-stack-tight">
              <p className="vx-signin__status">{t("desktop.signin.waiting")}</p>
              <p className="vx-muted">{t("desktop.signin.waitingHint")}</p>
            </div>
          </div>
          {banner}
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button"
              data-testid="sign-in-reopen"
              disabled={busy}
              aria-busy={busy}
              onClick={() => void start()}
            >
              {t("desktop.signin.reopen")}
            </button>
            <button
              type="button"
              className="vx-button vx-button--ghost"
              data-testid="sign-in-cancel"
              disabled={busy}
              onClick={cancel}
            >
              {t("desktop.common.cancel")}
            </button>
          </div>
        </>
      )}

      {mode === "code" && (
        <form className="vx-stack" onSubmit={submitCode} data-testid="sign-in-code">
          <h3 className="vx-signin__subheading">{t("desktop.signin.code.heading")}</h3>
          <p className="vx-muted">{t("desktop.signin.code.intro")}</p>
          <Field
            label={t(`desktop.signin.code.${strategy}`)}
            id="vx-signin-code"
            controlClassName="vx-signin__code"
            invalid={problem === "wrong_code"}
          >
            {(control) => (
              <input
                {...control}
                data-testid="sign-in-code-input"
                type="text"
                inputMode={strategy === "totp" ? "numeric" : "text"}
                autoComplete="one-time-code"
                autoCapitalize="off"
                spellCheck={false}
                maxLength={MAX_LENGTH[strategy]}
                value={code}
                readOnly={busy}
                onChange={(event) => setCode(event.target.value)}
              />
            )}
          </Field>
          {banner}
          <FormActions
            submit={t("desktop.signin.code.submit")}
            testId="sign-in-code-submit"
            ready={code.trim().length >= MIN_CODE_LENGTH}
            busy={busy}
          >
            {canSwitch && (
              <button
                type="button"
                className="vx-button vx-button--ghost"
                data-testid="sign-in-code-switch"
                disabled={busy}
                onClick={switchStrategy}
              >
                {t(
                  otherStrategy === "backup_code"
                    ? "desktop.signin.code.useBackup"
                    : "desktop.signin.code.useTotp",
                )}
              </button>
            )}
          </FormActions>
        </form>
      )}

      <p className="vx-field-hint">{t("desktop.signin.help")}</p>
    </section>
  );
}
