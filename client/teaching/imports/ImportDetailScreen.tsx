import { useCallback, useEffect, useId, useState, type ReactNode } from "react";
import type { Member } from "../../core/frame/member";
import { hasCapability } from "../../core/frame/member";
import { HOME } from "../../core/frame/routes";
import type { KnownRoute, Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import { ok, type Result } from "../../core/result";
import type {
  ImportMapping,
  ImportRow,
  ImportView,
  RollbackPreviewItem,
  RowResolution,
} from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead, type LoadState } from "../../core/ui/useScreenRead";
import type { LibraryApi } from "../library/deps";
import { levelName } from "../library/labels";
import { ToneChip } from "../ui/ToneChip";
import { commitKey } from "./commitKey";
import { offeredActions, pendingRows, rowChoices } from "./importState";
import { detailStateKey, fieldName, importSourceKey, statusTone } from "./labels";
import { draftOf, MappingCards, mappingToSend, type MappingDraft } from "./MappingCards";

// A scan still running after the upload is looked at again a few times, then left to the person.
export const CHECK_POLLS = 8;
export const CHECK_INTERVAL_MS = 1500;
const ROWS_PER_PAGE = 200;

const itself = (view: ImportView) => view;

type Notice = { key: MessageKey; values?: Record<string, number> };

export interface ImportDetailScreenProps {
  api: LibraryApi;
  member: Member;
  navigate: Navigate;
  importId: string;
  // Opened straight after an upload was confirmed: the file may still be being checked.
  checking?: boolean;
  /** Where the back button leads; the frame's parent of the route. */
  parent?: KnownRoute;
}

/** One import through its states (route `importDetail`). */
export function ImportDetailScreen({
  api,
  member,
  navigate,
  importId,
  checking = false,
  parent,
}: ImportDetailScreenProps) {
  const { t } = useI18n();
  const read = useScreenRead(
    () => api.teacherImports.importView(member.schoolId, importId),
    [api, member.schoolId, importId],
  );
  const runner = useActionRunner();
  const [notice, setNotice] = useState<Notice | null>(null);
  const [preview, setPreview] = useState<RollbackPreviewItem[] | null>(null);
  const [polls, setPolls] = useState(0);
  // The import as the last action answered it; reading it again would send thousands of rows twice.
  const [answered, setAnswered] = useState<ImportView | null>(null);
  const state: LoadState<ImportView> =
    answered?.import.id === importId ? { kind: "ready", value: answered } : read.state;
  const view = state.kind === "ready" ? state.value : null;
  const waiting =
    checking && polls < CHECK_POLLS && (view === null || view.import.state === "awaiting_upload");

  const { reload: readAgain } = read;
  const reload = useCallback(() => {
    setAnswered(null);
    readAgain();
  }, [readAgain]);
  useEffect(() => {
    if (!waiting || view === null) return;
    const timer = setTimeout(() => {
      setPolls((n) => n + 1);
      reload();
    }, CHECK_INTERVAL_MS);
    return () => clearTimeout(timer);
  }, [waiting, view, reload]);

  const act = async <T,>(
    run: () => Promise<Result<T>>,
    done?: (value: T) => Notice | null,
    viewOf?: (value: T) => ImportView,
  ) => {
    setNotice(null);
    const result = await runner.run(run);
    if (result?.ok) {
      setNotice(done ? done(result.value) : null);
      setPreview(null);
      if (viewOf) setAnswered(viewOf(result.value));
      else reload();
    }
    return result;
  };

  return (
    <section className="vx-page vx-stack" data-testid="import-detail">
      <div className="vx-row">
        <div className="vx-stack-tight">
          <h1>
            {t("admin.imports.detail", {
              state: view ? t(detailStateKey(view.import.state)) : "…",
            })}
          </h1>
          <p className="vx-muted">{t("admin.imports.honesty")}</p>
        </div>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.imports.back")}
        </button>
      </div>
      {notice ? (
        <div className="vx-notice vx-notice--success" role="status" data-testid="import-notice">
          {t(notice.key, notice.values)}
        </div>
      ) : null}
      {waiting ? (
        <p className="vx-notice vx-notice--info" role="status" data-testid="import-checking">
          {t("desktop.teacher.imports.checking")}
        </p>
      ) : null}
      <ScreenReadView state={state} reload={reload}>
        {(v) => (
          <ImportBody
            key={`${v.import.id}:${v.import.revision}`}
            view={v}
            canAuthor={hasCapability(member, "content.author")}
            busy={runner.busy}
            error={<ActionErrorNotice error={runner.error} />}
            preview={preview}
            saveMapping={(mapping) =>
              void act(
                () =>
                  api.teacherImports.setMapping(
                    member.schoolId,
                    importId,
                    mapping,
                    v.import.revision,
                  ),
                () => ({ key: "desktop.teacher.imports.mapped" }),
                itself,
              )
            }
            dryRun={() =>
              void act(
                () => api.teacherImports.dryRun(member.schoolId, importId, v.import.revision),
                undefined,
                itself,
              )
            }
            resolve={(row, resolution) =>
              void act(
                () =>
                  api.teacherImports.resolveRow(member.schoolId, importId, row.id, {
                    resolution,
                    expectedRevision: v.import.revision,
                  }),
                undefined,
                itself,
              )
            }
            commit={() =>
              void act(
                async () =>
                  api.teacherImports.commit(
                    member.schoolId,
                    importId,
                    v.import.dryRunHash ?? "",
                    await commitKey(importId, v.import.dryRunHash ?? ""),
                  ),
                ({ report }) => ({
                  key: "desktop.teacher.imports.report",
                  values: {
                    created: report?.created ?? 0,
                    versioned: report?.versioned ?? 0,
                    skipped: report?.skipped?.length ?? 0,
                  },
                }),
              )
            }
            cancel={() =>
              void act(() =>
                api.teacherImports.cancel(member.schoolId, importId, v.import.revision),
              )
            }
            showPreview={async () => {
              setNotice(null);
              const result = await runner.run(() =>
                api.teacherImports.rollbackPreview(member.schoolId, importId),
              );
              if (result?.ok) setPreview(result.value ?? []);
            }}
            rollback={() =>
              act(
                () => api.teacherImports.rollback(member.schoolId, importId, v.import.revision),
                () => ({ key: "desktop.teacher.imports.undone" }),
              ).then((r) => r ?? ok(undefined))
            }
          />
        )}
      </ScreenReadView>
    </section>
  );
}

interface BodyProps {
  view: ImportView;
  canAuthor: boolean;
  busy: boolean;
  error: ReactNode;
  preview: RollbackPreviewItem[] | null;
  saveMapping(mapping: ImportMapping): void;
  dryRun(): void;
  resolve(row: ImportRow, resolution: RowResolution): void;
  commit(): void;
  cancel(): void;
  showPreview(): void;
  rollback(): Promise<Result<unknown>>;
}

// Rebuilt (by its key) whenever the import's id or revision changes, so the column matching
// always starts from what the service holds.
function ImportBody(props: BodyProps) {
  const { t, errorText } = useI18n();
  const { view, canAuthor, busy } = props;
  const record = view.import;
  const rows = view.rows ?? [];
  const offered = offeredActions(record, canAuthor);
  const pending = pendingRows(rows);
  const [draft, setDraft] = useState<MappingDraft>(() => draftOf(record));
  const [pages, setPages] = useState(1);
  const [confirming, setConfirming] = useState(false);
  const id = useId();

  return (
    <div className="vx-stack">
      {props.error}
      {record.failureCode ? (
        <div className="vx-notice vx-notice--danger" role="alert" data-testid="import-failure">
          {errorText(record.failureCode)}
        </div>
      ) : null}
      <p className="vx-card" data-testid="import-summary">
        {t(importSourceKey(record.source))}
        {" · "}
        {levelName(record.classLevel)}
        {record.fileKind ? ` · ${record.fileKind.toUpperCase()}` : null}
      </p>

      {offered.mapping ? (
        <MappingCards record={record} draft={draft} busy={busy} onChange={setDraft} />
      ) : null}

      <div className="vx-cluster">
        {offered.mapping ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="save-mapping"
            disabled={busy || draft.chosen.length === 0}
            onClick={() => props.saveMapping(mappingToSend(draft))}
          >
            {t("admin.imports.saveMapping")}
          </button>
        ) : null}
        {offered.dryRun ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="dry-run"
            disabled={busy}
            onClick={props.dryRun}
          >
            {t("admin.imports.dryRun")}
          </button>
        ) : null}
        {offered.commit ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="commit-import"
            disabled={busy || pending > 0}
            onClick={props.commit}
          >
            {t("admin.imports.commit")}
          </button>
        ) : null}
        {offered.cancel ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="cancel-import"
            disabled={busy}
            onClick={props.cancel}
          >
            {t("admin.imports.cancel")}
          </button>
        ) : null}
        {offered.rollback ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="rollback-preview"
            disabled={busy}
            onClick={props.showPreview}
          >
            {t("admin.imports.rollbackPreview")}
          </button>
        ) : null}
      </div>

      {offered.commit && pending > 0 ? (
        <div className="vx-notice vx-notice--warning" role="note" data-testid="import-pending">
          {t("desktop.teacher.imports.pending", { count: pending })}
        </div>
      ) : null}

      {record.totals ? (
        <dl className="vx-tiles" data-testid="import-totals">
          {(
            [
              ["received", "admin.imports.totals.received"],
              ["newQuestions", "admin.imports.totals.newQuestions"],
              ["newVersions", "admin.imports.totals.newVersions"],
              ["duplicates", "admin.imports.totals.duplicates"],
              ["rejected", "admin.imports.totals.rejected"],
            ] as const
          ).map(([field, label]) => (
            <div key={field} className="vx-tile">
              <dt>{t(label)}</dt>
              <dd>{record.totals?.[field] ?? 0}</dd>
            </div>
          ))}
        </dl>
      ) : null}

      {props.preview ? (
        <section className="vx-card vx-stack" data-testid="rollback" aria-labelledby={`${id}-undo`}>
          <h2 id={`${id}-undo`}>{t("admin.imports.rollback.title")}</h2>
          <ul className="vx-list">
            {props.preview.map((item) => {
              const row = rows.find((r) => r.id === item.rowId);
              return (
                <li key={`${item.rowId}-${item.versionId}`} className="vx-list-row">
                  <span className="vx-list-row__main">
                    <span className="vx-list-row__title vx-clamp-2">
                      {row?.content?.stem ?? row?.externalId ?? item.questionId}
                    </span>
                  </span>
                  <span>{t(`admin.imports.rollback.${item.action}`)}</span>
                </li>
              );
            })}
          </ul>
          <div>
            <button
              type="button"
              className="vx-button vx-button--danger"
              data-testid="rollback-import"
              disabled={busy}
              onClick={() => setConfirming(true)}
            >
              {t("admin.imports.rollback.confirm")}
            </button>
          </div>
        </section>
      ) : null}

      {rows.length > 0 ? (
        <section className="vx-stack" aria-labelledby={`${id}-rows`}>
          <h2 id={`${id}-rows`}>{t("admin.imports.rows")}</h2>
          <ul className="vx-list" data-testid="import-rows" aria-labelledby={`${id}-rows`}>
            {rows.slice(0, pages * ROWS_PER_PAGE).map((row) => (
              <RowItem
                key={row.id}
                row={row}
                decide={offered.decisions}
                busy={busy}
                resolve={(r) => props.resolve(row, r)}
              />
            ))}
          </ul>
          {rows.length > pages * ROWS_PER_PAGE ? (
            <button
              type="button"
              className="vx-button vx-button--secondary"
              onClick={() => setPages((n) => n + 1)}
            >
              {t("desktop.teacher.questions.more")}
            </button>
          ) : null}
        </section>
      ) : offered.dryRun ? (
        <p className="vx-muted">{t("desktop.teacher.imports.noRows")}</p>
      ) : null}

      {confirming ? (
        <ConfirmDialog
          testId="rollback-confirm"
          title={t("desktop.teacher.imports.undoTitle")}
          body={t("desktop.teacher.imports.undoBody")}
          confirmLabel={t("admin.imports.rollback.confirm")}
          destructive
          busy={busy}
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            void props.rollback().then(() => setConfirming(false));
          }}
        />
      ) : null}
    </div>
  );
}

function RowItem({
  row,
  decide,
  busy,
  resolve,
}: {
  row: ImportRow;
  decide: boolean;
  busy: boolean;
  resolve(resolution: RowResolution): void;
}) {
  const { t, errorText } = useI18n();
  const id = useId();
  const title = row.content?.stem || row.externalId || row.ref;
  const issues = [
    ...(row.issues ?? []).map((i) =>
      t("desktop.teacher.imports.rowIssue", {
        field: fieldName(i.field, t),
        problem: errorText(i.code),
      }),
    ),
    ...(row.sameAsRef ? [t("desktop.teacher.imports.sameAs", { ref: row.sameAsRef })] : []),
  ].join("; ");
  const tag: MessageKey = row.outcome
    ? `admin.imports.outcome.${row.outcome}`
    : `admin.imports.resolution.${row.resolution}`;
  const choices = decide ? rowChoices(row) : [];
  return (
    <li className="vx-list-row" data-testid={`import-row-${row.id}`}>
      <span className="vx-list-row__main">
        <span className="vx-list-row__title vx-clamp-2">{title}</span>
        <span className="vx-muted vx-authored">{issues || row.ref}</span>
      </span>
      <span className="vx-cluster">
        <ToneChip tone={statusTone[row.status] ?? "neutral"}>
          {t(`admin.imports.status.${row.status}`)}
        </ToneChip>
        <span className="vx-chip" data-testid={`import-row-${row.id}-decision`}>
          {row.resolution === "pending" && !row.outcome ? <span aria-hidden="true">⚑ </span> : null}
          {t(tag)}
        </span>
      </span>
      {choices.length > 0 ? (
        <div
          className="vx-cluster"
          role="group"
          aria-labelledby={`${id}-label`}
          data-testid={`resolve-${row.id}`}
        >
          <span id={`${id}-label`} className="vx-visually-hidden">
            {t("admin.imports.resolveRow", { row: row.externalId ?? row.ref })}
          </span>
          {choices.map((choice) => (
            <button
              key={choice}
              type="button"
              className="vx-button vx-button--secondary"
              data-testid={`resolve-${row.id}-${choice}`}
              disabled={busy}
              onClick={() => resolve(choice)}
            >
              {t(`admin.imports.resolution.${choice}`)}
            </button>
          ))}
        </div>
      ) : null}
    </li>
  );
}
