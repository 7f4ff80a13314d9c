import { useId, useRef, useState } from "react";
import type { Member } from "../../core/frame/member";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { ok, type Result } from "../../core/result";
import type { ApiSlice, RightsBasis } from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { fileProblem, prepareFile } from "./importFile";

const rightsChoices: (RightsBasis | "none")[] = [
  "none",
  "school_original",
  "licensed",
  "public_domain",
  "permission_granted",
];

export interface UploadFormProps {
  api: ApiSlice<{ teacherImports: "createFileImport" | "upload" | "confirmUpload" }>;
  member: Member;
  navigate: Navigate;
  level: string;
  curriculumId: string | null;
  newKey(): string;
  // Called when an import was created, whether or not the later steps worked.
  onCreated(): void;
}

/** "Upload a question file": checks the file here, then creates, uploads and confirms. */
export function UploadForm({
  api,
  member,
  navigate,
  level,
  curriculumId,
  newKey,
  onCreated,
}: UploadFormProps) {
  const { t } = useI18n();
  const id = useId();
  const runner = useActionRunner();
  const [file, setFile] = useState<File | null>(null);
  const [rights, setRights] = useState<RightsBasis | "none">("none");
  // One key per submission; a retry after a failed step sends the same create again, and skips
  // the upload when storage already took the bytes (a grant takes one upload).
  const key = useRef<{ key: string; for: unknown[]; uploaded: string | null } | null>(null);
  const problem = file ? fileProblem(file) : null;
  const canUpload = file !== null && problem === null && curriculumId !== null && !runner.busy;

  const submit = async () => {
    if (!canUpload || !file || curriculumId === null) return;
    const basis = rights === "none" ? null : rights;
    const scope = [file, basis, curriculumId];
    if (!key.current || key.current.for.some((v, i) => v !== scope[i]))
      key.current = { key: newKey(), for: scope, uploaded: null };
    const submission = key.current;
    let created = false;
    const result = await runner.run(async (): Promise<Result<string>> => {
      const prepared = await prepareFile(file);
      if (!prepared.ok) return prepared;
      const { fileKind, contentType, bytes } = prepared.value;
      const made = await api.teacherImports.createFileImport(
        member.schoolId,
        {
          source: "file",
          curriculumId,
          fileKind,
          contentType,
          byteSize: bytes.length,
          defaultRightsBasis: basis,
        },
        submission.key,
      );
      if (!made.ok) return made;
      created = true;
      const importId = made.value.view.import.id;
      if (submission.uploaded !== importId) {
        const sent = await api.teacherImports.upload(
          made.value.upload,
          new Blob([bytes], { type: contentType }),
        );
        if (!sent.ok) return sent;
        submission.uploaded = importId;
      }
      const confirmed = await api.teacherImports.confirmUpload(member.schoolId, importId);
      return confirmed.ok ? ok(importId) : confirmed;
    });
    if (created) onCreated();
    if (result?.ok) {
      key.current = null;
      navigate({ name: "importDetail", params: { importId: result.value, checking: true } });
    }
  };

  return (
    <form
      className="vx-card vx-stack"
      data-testid="upload-import"
      aria-labelledby={`${id}-title`}
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <h2 id={`${id}-title`}>{t("admin.imports.new")}</h2>
      <p className="vx-muted">{t("desktop.teacher.imports.forLevel", { level })}</p>
      <Field label={t("admin.imports.file")} id={`${id}-file`}>
        {(control) => (
          <input
            {...control}
            type="file"
            data-testid="import-file"
            accept=".xlsx,.csv,.json"
            disabled={runner.busy}
            onChange={(event) => {
              runner.clearError();
              setFile(event.target.files?.[0] ?? null);
            }}
          />
        )}
      </Field>
      {problem ? (
        <div
          className="vx-notice vx-notice--warning"
          role="alert"
          data-testid="import-file-problem"
        >
          {t(`desktop.teacher.imports.file.${problem}`)}
        </div>
      ) : null}
      <Field label={t("desktop.teacher.imports.rights")} id={`${id}-rights`}>
        {(control) => (
          <select
            {...control}
            data-testid="import-rights"
            value={rights}
            disabled={runner.busy}
            onChange={(event) => setRights(event.target.value as RightsBasis | "none")}
          >
            {rightsChoices.map((r) => (
              <option key={r} value={r}>
                {t(`desktop.teacher.imports.rights.${r}`)}
              </option>
            ))}
          </select>
        )}
      </Field>
      <ActionErrorNotice error={runner.error} />
      <FormActions
        submit={t("desktop.teacher.imports.upload")}
        testId="upload-submit"
        ready={canUpload}
        busy={runner.busy}
      />
    </form>
  );
}
