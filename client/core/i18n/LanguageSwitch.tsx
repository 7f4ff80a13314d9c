import { useRef, useState } from "react";
import type { KeyboardEvent } from "react";
import { useI18n } from "./I18nProvider";
import { LOCALES } from "./locale";
import type { Locale } from "./locale";

export interface LanguageSwitchProps {
  testId: string;
  /** Called with the option that is not current; the locale controller's choose as a rule. */
  onChoose?: (locale: Locale) => unknown;
}

const LAST = LOCALES.length - 1;

function targetIndex(key: string, from: number): number | null {
  switch (key) {
    case "ArrowRight":
    case "ArrowDown":
      return from === LAST ? 0 : from + 1;
    case "ArrowLeft":
    case "ArrowUp":
      return from === 0 ? LAST : from - 1;
    case "Home":
      return 0;
    case "End":
      return LAST;
    default:
      return null;
  }
}

export function LanguageSwitch({ testId, onChoose }: LanguageSwitchProps) {
  const { locale, t, setLocale } = useI18n();
  const [announced, setAnnounced] = useState<Locale | null>(null);
  const options = useRef<(HTMLButtonElement | null)[]>([]);

  function choose(next: Locale) {
    if (next === locale) return;
    setAnnounced(next);
    if (onChoose) onChoose(next);
    else setLocale(next);
  }

  function onKeyDown(event: KeyboardEvent<HTMLButtonElement>, index: number) {
    const next = targetIndex(event.key, index);
    if (next === null) return;
    event.preventDefault();
    options.current[next]?.focus();
    const nextLocale = LOCALES[next];
    if (nextLocale) choose(nextLocale);
  }

  return (
    <>
      <div
        role="radiogroup"
        aria-label={t("app.language")}
        className="vx-lang-switch"
        data-testid={testId}
      >
        {LOCALES.map((option, index) => (
          <button
            key={option}
            ref={(element) => {
              options.current[index] = element;
            }}
            type="button"
            role="radio"
            aria-checked={option === locale}
            tabIndex={option === locale ? 0 : -1}
            lang={option}
            className={
              option === locale
                ? "vx-lang-switch__option vx-lang-switch__option--current"
                : "vx-lang-switch__option"
            }
            data-testid={`${testId}-${option}`}
            onClick={() => choose(option)}
            onKeyDown={(event) => onKeyDown(event, index)}
          >
            {t(`language.name.${option}`)}
          </button>
        ))}
      </div>
      <span
        className="vx-visually-hidden"
        role="status"
        aria-live="polite"
        lang={announced ?? undefined}
      >
        {announced ? t(`language.changed.${announced}`) : ""}
      </span>
    </>
  );
}
