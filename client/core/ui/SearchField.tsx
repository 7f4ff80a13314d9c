import type { ReactNode } from "react";
import { Field } from "./Field";

export interface SearchFieldProps {
  label: ReactNode;
  value: string;
  onChange(value: string): void;
  testId?: string;
  /** A fixed control id; one is made otherwise. */
  id?: string;
}

/** A labelled box that narrows a list as the person types. */
export function SearchField({ label, value, onChange, testId, id }: SearchFieldProps) {
  return (
    <Field label={label} id={id}>
      {(control) => (
        <input
          {...control}
          type="search"
          data-testid={testId}
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
}
