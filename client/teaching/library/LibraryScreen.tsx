import { useId, useRef, useState } from "react";
import type { Member } from "../../core/frame/member";
import { hasCapability } from "../../core/frame/member";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { ClassLevel, CurriculumEntry, ImportRecord, ImportView } from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { UploadForm, type UploadFormProps } from "../imports/UploadForm";
import { importSourceKey, libraryStateKey, libraryStateTone } from "../imports/labels";
import { ToneChip } from "../ui/ToneChip";
import type { ApiSlice } from "../../core/service";
import { kindLabelKey, levelName } from "./labels";

export interface LibraryScreenProps {
  // With the upload form's operations, which it hands on.
  api: ApiSlice<{
    teacherAuthoring: "curricula";
    teacherLibrary: "starterQuestions" | "imports" | "copyStarter";
  }> &
    UploadFormProps["api"];
  member: Member;
  navigate: Navigate;
  newKey(): string;
}

interface CopyOutcome {
  importId: string;
  created: number;
  versioned: number;
  skipped: number;
  pending: number;
}

// What a starter copy did, counted from the import the service returned.
function outcomeOf(view: ImportView): CopyOutcome {
  const rows = view.rows ?? [];
  const count = (f: (r: (typeof rows)[number]) => boolean) => rows.filter(f).length;
  return {
    importId: view.import.id,
    created: count((r) => r.outcome === "created"),
    versioned: count((r) => r.outcome === "versioned"),
    skipped: count((r) => r.outcome === "skipped"),
    pending: view.import.state === "committed" ? 0 : count((r) => r.resolution === "pending"),
  };
}

/** Starter questions, the question-file upload and the school's imports (route `library`). */
export function LibraryScreen({ api, member, navigate, newKey }: LibraryScreenProps) {
  const { t } = useI18n();
  const id = useId();
  const author = hasCapability(member, "content.author");
  const [level, setLevel] = useState<ClassLevel>(11);
  const [selected, setSelected] = useState<string[]>([]);
  const [copied, setCopied] = useState<CopyOutcome | null>(null);
  // One key per copy request, sent again when the same selection is retried.
  const copyKey = useRef<{ key: string; ids: string } | null>(null);
  const runner = useActionRunner();
  const curricula = useScreenRead(
    () => api.teacherAuthoring.curricula(member.schoolId),
    [api, member.schoolId],
  );
  const starters = useScreenRead(
    () => api.teacherLibrary.starterQuestions(member.schoolId, level),
    [api, member.schoolId, level],
  );
  const imports = useScreenRead(
    () => api.teacherLibrary.imports(member.schoolId),
    [api, member.schoolId],
  );
  const curriculumOf = (list: CurriculumEntry[]) =>
    list.find((c) => c.version.classLevel === level)?.version.id ?? null;
  const curriculumId =
    curricula.state.kind === "ready" ? curriculumOf(curricula.state.value) : null;

  const chooseLevel = (next: ClassLevel) => {
    if (runner.busy) return;
    setLevel(next);
    setSelected([]);
  };
  const toggle = (versionId: string) => {
    if (runner.busy) return;
    setSelected((s) =>
      s.includes(versionId) ? s.filter((v) => v !== versionId) : [...s, versionId],
    );
  };

  const copy = async () => {
    if (curriculumId === null || selected.length === 0) return;
    const ids = selected.join("\n");
    const held = copyKey.current;
    const key = held && held.ids === ids ? held.key : newKey();
    copyKey.current = { key, ids };
    setCopied(null);
    const result = await runner.run(() =>
      api.teacherLibrary.copyStarter(
        member.schoolId,
        { curriculumId, starterVersionIds: selected },
        key,
      ),
    );
    if (result?.ok) {
      setCopied(outcomeOf(result.value));
      setSelected([]);
      copyKey.current = null;
      imports.reload();
    }
  };

  return (
    <section className="vx-page vx-stack" data-testid="teacher-library">
      <div className="vx-stack-tight">
        <h1>{t("desktop.teacher.nav.library")}</h1>
        <p className="vx-muted">{t("desktop.teacher.library.lead")}</p>
      </div>

      <section className="vx-card vx-stack" aria-labelledby={`${id}-starters`}>
        <h2 id={`${id}-starters`}>{t("desktop.teacher.library.starters")}</h2>
        <div className="vx-cluster" role="group" aria-label={t("desktop.teacher.questions.class")}>
          {([11, 12] as const).map((l) => (
            <button
              key={l}
              type="button"
              className="vx-chip vx-filter-chip"
              aria-pressed={level === l}
              data-testid={`starter-level-${l}`}
              onClick={() => chooseLevel(l)}
            >
              {levelName(l)}
            </button>
          ))}
        </div>
        {copied ? <CopyNotice outcome={copied} navigate={navigate} /> : null}
        <ActionErrorNotice error={runner.error} />
        <ScreenReadView state={starters.state} reload={starters.reload}>
          {(entries) =>
            entries.length === 0 ? (
              <p className="vx-muted">{t("desktop.teacher.library.noStarter")}</p>
            ) : (
              <ul className="vx-list" aria-label={t("desktop.teacher.library.starters")}>
                {entries.map((s) => {
                  const on = selected.includes(s.versionId);
                  const body = (
                    <>
                      <span className="vx-list-row__main">
                        <span className="vx-list-row__title vx-clamp-2">{s.content.stem}</span>
                        <span className="vx-muted">
                          {t(kindLabelKey(s.content.body.type))} ·{" "}
                          {t("desktop.teacher.library.marks", { count: s.content.marks })}
                        </span>
                      </span>
                      {on ? (
                        <ToneChip tone="info">{t("desktop.teacher.library.selected")}</ToneChip>
                      ) : null}
                    </>
                  );
                  return (
                    <li key={s.versionId}>
                      {author ? (
                        <button
                          type="button"
                          className="vx-list-row"
                          aria-pressed={on}
                          data-testid={`starter-${s.versionId}`}
                          onClick={() => toggle(s.versionId)}
                        >
                          {body}
                        </button>
                      ) : (
                        <div className="vx-list-row" data-testid={`starter-${s.versionId}`}>
                          {body}
                        </div>
                      )}
                    </li>
                  );
                })}
              </ul>
            )
          }
        </ScreenReadView>
        {author && curricula.state.kind === "ready" && curriculumId === null ? (
          <div
            className="vx-notice vx-notice--warning"
            role="note"
            data-testid="library-no-syllabus"
          >
            {t("desktop.teacher.noSyllabus")}
          </div>
        ) : null}
        {author ? (
          <div className="vx-stack-tight">
            <div>
              <button
                type="button"
                className="vx-button vx-button--primary"
                data-testid="copy-starter"
                disabled={curriculumId === null || selected.length === 0 || runner.busy}
                aria-describedby={`${id}-copy-hint`}
                onClick={() => void copy()}
              >
                {t("desktop.teacher.library.copy", { count: selected.length })}
              </button>
            </div>
            <p className="vx-field-hint" id={`${id}-copy-hint`}>
              {t("desktop.teacher.library.copyHint")}
            </p>
          </div>
        ) : null}
      </section>

      {author ? (
        <UploadForm
          api={api}
          member={member}
          navigate={navigate}
          level={levelName(level)}
          curriculumId={curriculumId}
          newKey={newKey}
          onCreated={imports.reload}
        />
      ) : null}

      <section className="vx-stack" aria-labelledby={`${id}-imports`}>
        <h2 id={`${id}-imports`}>{t("desktop.teacher.library.imports")}</h2>
        <ScreenReadView state={imports.state} reload={imports.reload}>
          {(list) => <ImportList list={list} navigate={navigate} />}
        </ScreenReadView>
      </section>
    </section>
  );
}

function CopyNotice({ outcome, navigate }: { outcome: CopyOutcome; navigate: Navigate }) {
  const { t } = useI18n();
  if (outcome.pending > 0)
    return (
      <div className="vx-notice vx-notice--warning" role="status" data-testid="library-notice">
        <p>{t("desktop.teacher.library.copyPending", { count: outcome.pending })}</p>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          onClick={() => navigate({ name: "importDetail", params: { importId: outcome.importId } })}
        >
          {t("desktop.teacher.library.openImport")}
        </button>
      </div>
    );
  return (
    <div className="vx-notice vx-notice--success" role="status" data-testid="library-notice">
      {outcome.created > 0 || (outcome.versioned === 0 && outcome.skipped === 0) ? (
        <p>{t("desktop.teacher.library.copied", { count: outcome.created })}</p>
      ) : null}
      {outcome.versioned > 0 ? (
        <p>{t("desktop.teacher.library.copiedVersions", { count: outcome.versioned })}</p>
      ) : null}
      {outcome.skipped > 0 ? (
        <p>{t("desktop.teacher.library.copiedSkipped", { count: outcome.skipped })}</p>
      ) : null}
    </div>
  );
}

function ImportList({ list, navigate }: { list: ImportRecord[]; navigate: Navigate }) {
  const { t, formatDateTime } = useI18n();
  if (list.length === 0)
    return (
      <p className="vx-muted" data-testid="import-list">
        {t("desktop.teacher.library.noImports")}
      </p>
    );
  return (
    <ul
      className="vx-list"
      data-testid="import-list"
      aria-label={t("desktop.teacher.library.imports")}
    >
      {list.map((i) => (
        <li key={i.id}>
          <button
            type="button"
            className="vx-list-row"
            data-testid={`import-${i.id}`}
            onClick={() => navigate({ name: "importDetail", params: { importId: i.id } })}
          >
            <span className="vx-list-row__main">
              <span className="vx-list-row__title">{t(importSourceKey(i.source))}</span>
              <span className="vx-muted">
                {formatDateTime(i.createdAt)} ·{" "}
                {t("mobile.practice.classLevel", { level: levelName(i.classLevel) })}
              </span>
            </span>
            <ToneChip tone={libraryStateTone(i.state)}>{t(libraryStateKey(i.state))}</ToneChip>
          </button>
        </li>
      ))}
    </ul>
  );
}
