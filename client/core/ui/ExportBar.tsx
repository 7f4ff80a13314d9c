import { useState } from "react";
import type { ReactNode } from "react";
import type { SavedFile } from "../boot/files";
import type { Result } from "../result";
import { ActionErrorNotice } from "./ActionErrorNotice";
import { useActionRunner } from "./useActionRunner";

export interface ExportBarProps {
  /** The button's text. */
  label: ReactNode;
  testId?: string;
  /** Writes the file; a closed save dialog is `saved: false`, not a failure. */
  save(): Promise<Result<SavedFile>>;
  /** What to say once the file is saved under `name`. */
  savedText(name: string): ReactNode;
}

/** A button that saves a file, then says where it went, or why it did not. */
export function ExportBar({ label, testId, save, savedText }: ExportBarProps) {
  const runner = useActionRunner();
  const [savedAs, setSavedAs] = useState<string | null>(null);

  const download = async () => {
    setSavedAs(null);
    const result = await runner.run(save);
    if (result?.ok && result.value.saved) setSavedAs(result.value.name);
  };

  return (
    <>
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid={testId}
          disabled={runner.busy}
          aria-busy={runner.busy || undefined}
          onClick={() => void download()}
        >
          {label}
        </button>
        {savedAs ? (
          <p role="status" className="vx-muted">
            {savedText(savedAs)}
          </p>
        ) : null}
      </div>
      <ActionErrorNotice error={runner.error} />
    </>
  );
}
