import { useCallback, useState } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { ReadingPreferences } from "../theme";
import { readReading, TEXT_SIZES, writeReading } from "./reading";

/** The stored reading preferences and a setter that stores every change at once. */
export function useReadingPreferences(): [ReadingPreferences, (next: ReadingPreferences) => void] {
  const [prefs, setPrefs] = useState<ReadingPreferences>(() => readReading());
  const change = useCallback((next: ReadingPreferences) => {
    setPrefs(next);
    writeReading(next);
  }, []);
  return [prefs, change];
}

export interface ReadingControlsProps {
  value: ReadingPreferences;
  onChange(next: ReadingPreferences): void;
  disabled?: boolean;
}

/** Text size and high contrast, as the test player and the settings screen offer them. */
export function ReadingControls({ value, onChange, disabled }: ReadingControlsProps) {
  const { t } = useI18n();
  return (
    <fieldset className="vx-reading-controls" data-testid="reading-controls" disabled={disabled}>
      <legend>{t("player.reading.size")}</legend>
      <div className="vx-cluster">
        {TEXT_SIZES.map((size) => (
          <button
            key={size}
            type="button"
            className="vx-button vx-button--secondary"
            aria-pressed={value.size === size}
            data-testid={`reading-size-${size}`}
            onClick={() => onChange({ ...value, size })}
          >
            {t("player.reading.percent", { size })}
          </button>
        ))}
        <button
          type="button"
          className="vx-button vx-button--secondary"
          aria-pressed={value.contrast}
          data-testid="reading-contrast"
          onClick={() => onChange({ ...value, contrast: !value.contrast })}
        >
          {t("player.reading.contrast")}
        </button>
      </div>
    </fieldset>
  );
}
