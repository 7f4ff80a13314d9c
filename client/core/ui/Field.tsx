import { useId } from "react";
import type { ReactNode } from "react";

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
  /** Marks the control invalid; by default, whenever an error shows. */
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
  const made = useId();
  const id = props.id ?? made;
  const labelId = `${id}-label`;
  const messageId = `${id}-message`;
  const showsError = props.error !== undefined && props.error !== null && props.error !== false;
  const message = showsError ? props.error : props.hint;
  const hasMessage = message !== undefined && message !== null && message !== false;
  const invalid = props.invalid ?? showsError;
  const control: FieldControl = {
    id,
    className: join("vx-field-control", props.controlClassName)!,
  };
  const describedBy = join(hasMessage && messageId, props.describedBy);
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
    </div>
  );
}
