import { useId } from "react";
import type { ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";

/** What the field's control spreads onto itself, so the label and the message reach it. */
export interface FieldControl {
  id: string;
  className: string;
  "aria-describedby"?: string;
  "aria-invalid"?: true;
}

export interface FieldProps {
  label: ReactNode;
  /** The control, given the props that tie it to the label and the message. */
  children(control: FieldControl): ReactNode;
  /** A line under the control; an error takes its place. */
  hint?: ReactNode;
  error?: ReactNode;
  /**
   * Characters typed against a limit, shown from `from` on (always, without it); past the limit
   * the count reads as an error.
   */
  count?: { used: number; max: number; from?: number };
  /** Marks the control invalid; by default, whenever an error shows or the count is over. */
  invalid?: boolean;
  /** Says the message again as it changes, for a count or a check that follows typing. */
  live?: boolean;
  /** A fixed control id; one is made otherwise. */
  id?: string;
  /** Ids of further text outside the field that describes the control. */
  describedBy?: string;
  className?: string;
  controlClassName?: string;
  messageTestId?: string;
  /**
   * For a control that is not one element (a file button, a row of choices): the label names
   * the group instead of pointing at the control.
   */
  group?: boolean;
}

const join = (...parts: (string | false | null | undefined)[]) =>
  parts.filter((part) => part).join(" ") || undefined;

export function Field(props: FieldProps) {
  const { t } = useI18n();
  const made = useId();
  const id = props.id ?? made;
  const labelId = `${id}-label`;
  const messageId = `${id}-message`;
  const countId = `${id}-count`;
  const showsError = props.error !== undefined && props.error !== null && props.error !== false;
  const message = showsError ? props.error : props.hint;
  const hasMessage = message !== undefined && message !== null && message !== false;
  const count = props.count;
  const showsCount = count !== undefined && count.used >= (count.from ?? 0);
  const over = count !== undefined && count.used > count.max;
  const invalid = props.invalid ?? (showsError || over);
  const control: FieldControl = {
    id,
    className: join("vx-field-control", props.controlClassName)!,
  };
  const describedBy = join(hasMessage && messageId, showsCount && countId, props.describedBy);
  if (describedBy) control["aria-describedby"] = describedBy;
  if (invalid) control["aria-invalid"] = true;

  return (
    <div
      className={join("vx-field", props.className)}
      role={props.group ? "group" : undefined}
      aria-labelledby={props.group ? labelId : undefined}
    >
      {props.group ? (
        <span id={labelId} className="vx-field-label">
          {props.label}
        </span>
      ) : (
        <label className="vx-field-label" htmlFor={id}>
          {props.label}
        </label>
      )}
      {props.children(control)}
      {hasMessage ? (
        <p
          id={messageId}
          className={showsError ? "vx-field-error" : "vx-field-hint"}
          data-testid={props.messageTestId}
          aria-live={props.live ? "polite" : undefined}
        >
          {message}
        </p>
      ) : null}
      {showsCount ? (
        <p id={countId} className={over ? "vx-field-error" : "vx-field-hint"} aria-live="polite">
          {t("common.charCount", { used: count.used, max: count.max })}
        </p>
      ) : null}
    </div>
  );
}
