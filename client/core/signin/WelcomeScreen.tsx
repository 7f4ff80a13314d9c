import { useEffect, useRef, useState } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { LanguageSwitch } from "../i18n/LanguageSwitch";
import type { Locale } from "../i18n/locale";
import { DemoMark } from "../ui/DemoMark";
import { ProductMark } from "../ui/ProductMark";
import { useOnline } from "../ui/useOnline";
import { useWebPage, WebPageNotice } from "../ui/webPage";
import type { LaunchLinkGate } from "./launchLinks";
import { SignInScreen, type SignInDeps } from "./SignInScreen";
import "./signin.css";

export const APPLY_PATH = "/apply";

/** What the welcome screen needs of `AppDeps`; the container itself fits. */
export interface WelcomeDeps extends SignInDeps {
  shell: { openWeb(path: string): Promise<void> };
  connectivity: { isOnline(): boolean; subscribe(listener: (online: boolean) => void): () => void };
  app: { version: string };
}

export interface WelcomeScreenProps {
  deps: WelcomeDeps;
  onSignedIn(): void;
  /** The locale controller's choose; without it the switch sets the locale directly. */
  onChooseLocale?: (locale: Locale) => unknown;
  launchLinks?: LaunchLinkGate;
}

function InviteExplainer({ onBack }: { onBack(): void }) {
  const { t } = useI18n();
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus(), []);
  return (
    <section className="vx-stack" aria-labelledby="vx-invite-title" data-testid="welcome-invite">
      <h2 id="vx-invite-title" className="vx-signin__heading" tabIndex={-1} ref={heading}>
        {t("onboarding.invite.title")}
      </h2>
      <p>{t("onboarding.invite.lead")}</p>
      <p className="vx-muted">{t("onboarding.invite.student.body")}</p>
      <p className="vx-muted">{t("onboarding.invite.teacher.body")}</p>
      <ol className="vx-welcome__steps">
        <li>{t("onboarding.invite.steps.signIn")}</li>
        <li>{t("onboarding.invite.steps.password")}</li>
        <li>{t("onboarding.invite.steps.notice")}</li>
        <li>{t("onboarding.invite.steps.language")}</li>
      </ol>
      <div className="vx-notice vx-notice--info" role="note">
        {t("onboarding.invite.trouble.expired")}
      </div>
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button"
          data-testid="welcome-invite-back"
          onClick={onBack}
        >
          {t("desktop.welcome.inviteBack")}
        </button>
      </div>
    </section>
  );
}

export function WelcomeScreen({
  deps,
  onSignedIn,
  onChooseLocale,
  launchLinks,
}: WelcomeScreenProps) {
  const { t } = useI18n();
  const online = useOnline(deps.connectivity);
  const [invite, setInvite] = useState(false);
  const inviteButton = useRef<HTMLButtonElement>(null);
  const returning = useRef(false);
  const web = useWebPage(deps.shell.openWeb);

  useEffect(() => {
    if (!invite && returning.current) {
      returning.current = false;
      inviteButton.current?.focus();
    }
  }, [invite]);

  return (
    <div className="vx-welcome" data-testid="welcome">
      <header className="vx-welcome__brand">
        <div className="vx-welcome__brand-top">
          <ProductMark size={64} />
          {deps.demo && <DemoMark />}
        </div>
        <div className="vx-welcome__language">
          <LanguageSwitch testId="welcome-language" onChoose={onChooseLocale} />
        </div>
        <h1 className="vx-welcome__title">{t("desktop.welcome.title")}</h1>
        <p>{t("desktop.welcome.lead")}</p>
        <p className="vx-welcome__version">
          {t("desktop.welcome.version", { version: deps.app.version })}
          <span aria-hidden="true"> · </span>
          {t("desktop.welcome.upToDate")}
        </p>
        <img
          className="vx-welcome__art"
          src="/brand/terrain-welcome.png"
          srcSet="/brand/terrain-welcome@2x.png 2x"
          alt=""
        />
      </header>

      <div className="vx-welcome__main">
        {!online && (
          <div className="vx-notice vx-notice--warning" role="status" data-testid="welcome-offline">
            {t("desktop.welcome.offline")}
          </div>
        )}
        {invite ? (
          <InviteExplainer
            onBack={() => {
              returning.current = true;
              setInvite(false);
            }}
          />
        ) : null}
        {/* Hidden, not removed, while the explainer is read: leaving the sign-in screen cancels
            a browser sign-in in progress, and its callback must still be heard. */}
        <div hidden={invite}>
          <SignInScreen
            deps={deps}
            onSignedIn={onSignedIn}
            onAttention={() => setInvite(false)}
            launchLinks={launchLinks}
          />
        </div>
        {invite ? null : (
          <>
            <hr className="vx-divider" />
            <div className="vx-cluster">
              <button
                type="button"
                className="vx-button"
                data-testid="welcome-invite-open"
                ref={inviteButton}
                onClick={() => setInvite(true)}
              >
                {t("onboarding.welcome.invite")}
              </button>
            </div>
            <ul className="vx-welcome__notes">
              <li>{t("desktop.welcome.signInHint")}</li>
              <li>{t("desktop.welcome.lab")}</li>
            </ul>
            <p>
              {t("onboarding.welcome.registerLead")}{" "}
              <button
                type="button"
                className="vx-button vx-button--ghost"
                data-testid="welcome-register"
                onClick={() => void web.open(APPLY_PATH)}
              >
                {t("onboarding.welcome.register")}
              </button>
            </p>
            <WebPageNotice state={web.state} />
          </>
        )}
      </div>
    </div>
  );
}
