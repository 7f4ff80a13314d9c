import { useEffect, useRef } from "react";
import type { Ref } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { METHODS } from "./consentForm";

// The form takes the focus when it opens, so keyboard and screen-reader users land in it.
export function useFocusOnOpen<T extends HTMLElement>() {
  const first = useRef<T>(null);
  useEffect(() => first.current?.focus(), []);
  return first;
}

export function MethodSelect({
  value,
  onChange,
  testId,
  disabled,
  inputRef,
}: {
  value: string;
  onChange(value: string): void;
  testId: string;
  disabled: boolean;
  inputRef?: Ref<HTMLSelectElement>;
}) {
  const { t, text } = useI18n();
  return (
    <Field label={t("admin.consent.method")}>
      {(control) => (
        <select
          {...control}
          ref={inputRef}
          data-testid={testId}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        >
          {METHODS.map((method) => (
            <option key={method} value={method}>
              {text(`admin.consent.method.${method}`)}
            </option>
          ))}
        </select>
      )}
    </Field>
  );
}

export function DateGiven({
  value,
  max,
  onChange,
  disabled,
}: {
  value: string;
  max: string;
  onChange(value: string): void;
  disabled: boolean;
}) {
  const { t } = useI18n();
  const future = value !== "" && value > max;
  return (
    <Field
      label={t("admin.consent.date")}
      error={future ? t("admin.consent.futureDate") : undefined}
    >
      {(control) => (
        <input
          {...control}
          type="date"
          data-testid="consent-date"
          value={value}
          max={max}
          readOnly={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
}
