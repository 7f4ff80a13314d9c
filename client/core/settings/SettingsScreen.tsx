import { useEffect, useRef, useState } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { LanguageSwitch } from "../i18n/LanguageSwitch";
import { useWebPage, WebPageNotice } from "../ui/webPage";
import type { Locale } from "../i18n/locale";
import type { Member } from "../frame/member";
import type { AppInfo } from "../service/config";
import type { Appearance } from "../theme";
import { APPEARANCES, setAppearance, useAppearance } from "./appearance";
import { ReadingControls, useReadingPreferences } from "./ReadingControls";

export interface SettingsDeps {
  readonly app: AppInfo;
  /** Opens a page of the hosted web application; rejects when the host cannot. */
  openWeb(path: string): Promise<void>;
}

export interface SettingsScreenProps {
  deps: SettingsDeps;
  member: Pick<Member, "role" | "schoolId">;
  onChooseLocale?: (locale: Locale) => unknown;
  onSignOut(): void;
}

export const SAVED_TOAST_MS = 4000;

const THEME_NAME = {
  light: "desktop.settings.theme.light",
  dark: "desktop.settings.theme.dark",
  system: "desktop.settings.theme.system",
} as const;

export function privacyPath(schoolId: string, locale: Locale): string {
  return `/privacy/schools/${encodeURIComponent(schoolId)}?lang=${locale}`;
}

function useSavedToast(): [boolean, () => void, () => void] {
  const [shown, setShown] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const hide = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    setShown(false);
  };
  const show = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    setShown(true);
    timer.current = setTimeout(() => {
      timer.current = null;
      setShown(false);
    }, SAVED_TOAST_MS);
  };
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  return [shown, show, hide];
}

function MyDataButton({ deps, schoolId }: { deps: SettingsDeps; schoolId: string }) {
  const { t, locale } = useI18n();
  const web = useWebPage(deps.openWeb);
  const state = web.state;
  const open = () => web.open(privacyPath(schoolId, locale));

  return (
    <div className="vx-stack-tight">
      <div>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="settings-my-data"
          aria-busy={state === "opening"}
          onClick={() => void open()}
        >
          {t("privacy.title")}
        </button>
      </div>
      <WebPageNotice state={state === "not_in_demo" ? state : "idle"} />
      {state === "failed" ? (
        <div className="vx-notice vx-notice--warning" role="alert">
          <p>{t("desktop.common.offline")}</p>
          <div>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              onClick={() => void open()}
            >
              {t("desktop.common.retry")}
            </button>
          </div>
        </div>
      ) : null}
    </div>
  );
}

export function SettingsScreen({ deps, member, onChooseLocale, onSignOut }: SettingsScreenProps) {
  const { t } = useI18n();
  const appearance = useAppearance();
  const [reading, setReading] = useReadingPreferences();
  const [saved, showSaved, hideSaved] = useSavedToast();

  const choose = (mode: Appearance) => {
    // Without storage the choice still holds for this session, but nothing was saved.
    if (setAppearance(mode)) showSaved();
    else hideSaved();
  };

  return (
    <section className="vx-page vx-stack vx-settings" data-density="compact" data-testid="settings">
      <h1>{t("desktop.settings.title")}</h1>
      <div className="vx-card vx-stack">
        <div className="vx-settings__row">
          <span className="vx-settings__label">{t("desktop.settings.language")}</span>
          <LanguageSwitch testId="locale" onChoose={onChooseLocale} />
        </div>
        <fieldset className="vx-settings__row vx-settings__fieldset">
          <legend className="vx-settings__label">{t("desktop.settings.theme")}</legend>
          <div className="vx-cluster">
            {APPEARANCES.map((mode) => (
              <label key={mode} className="vx-choice">
                <input
                  type="radio"
                  name="vx-appearance"
                  value={mode}
                  data-testid={`appearance-${mode}`}
                  checked={appearance === mode}
                  onChange={() => choose(mode)}
                />
                <span>{t(THEME_NAME[mode])}</span>
              </label>
            ))}
          </div>
        </fieldset>
        <ReadingControls value={reading} onChange={setReading} />
      </div>
      {member.role === "student" ? (
        <div className="vx-card">
          <MyDataButton deps={deps} schoolId={member.schoolId} />
        </div>
      ) : null}
      <div className="vx-card vx-stack-tight">
        <p className="vx-muted" data-testid="settings-version">
          {t("desktop.settings.version", {
            version: deps.app.version,
            platform: deps.app.platform,
          })}
        </p>
        <p>{t("desktop.settings.signOutBody")}</p>
        <div>
          <button
            type="button"
            className="vx-button vx-button--danger"
            data-testid="sign-out"
            onClick={onSignOut}
          >
            {t("desktop.common.signOut")}
          </button>
        </div>
      </div>
      {saved ? (
        <div className="vx-toast-region">
          <div className="vx-toast" role="status" data-testid="settings-saved">
            <span>{t("desktop.settings.saved")}</span>
            <button type="button" className="vx-button vx-button--ghost" onClick={hideSaved}>
              {t("desktop.common.close")}
            </button>
          </div>
        </div>
      ) : null}
    </section>
  );
}
