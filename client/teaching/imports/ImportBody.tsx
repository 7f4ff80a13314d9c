import { useId, useState, type ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import type { Result } from "../../core/result";
import type {
  ImportMapping,
  ImportRow,
  ImportView,
  RollbackPreviewItem,
  RowResolution,
} from "../../core/service";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { levelName } from "../library/labels";
import { ImportRows } from "./ImportRows";
import { offeredActions, pendingRows } from "./importState";
import { importSourceKey } from "./labels";
import { draftOf, MappingCards, mappingToSend, type MappingDraft } from "./MappingCards";

// What an import shows in its state: the column matching, the steps it offers, its totals, what
// undoing it would do and its rows.

export interface ImportBodyProps {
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
export function ImportBody(props: ImportBodyProps) {
  const { t, errorText } = useI18n();
  const { view, canAuthor, busy } = props;
  const record = view.import;
  const rows = view.rows ?? [];
  const offered = offeredActions(record, canAuthor);
  const pending = pendingRows(rows);
  const [draft, setDraft] = useState<MappingDraft>(() => draftOf(record));
  const [confirming, setConfirming] = useState(false);
  const id = useId();
  // The steps the import's state offers, in the order a teacher takes them.
  const steps: {
    offered: boolean;
    testId: string;
    label: MessageKey;
    primary: boolean;
    held: boolean;
    run(): void;
  }[] = [
    {
      offered: offered.mapping,
      testId: "save-mapping",
      label: "admin.imports.saveMapping",
      primary: true,
      held: draft.chosen.length === 0,
      run: () => props.saveMapping(mappingToSend(draft)),
    },
    {
      offered: offered.dryRun,
      testId: "dry-run",
      label: "admin.imports.dryRun",
      primary: false,
      held: false,
      run: props.dryRun,
    },
    {
      offered: offered.commit,
      testId: "commit-import",
      label: "admin.imports.commit",
      primary: true,
      held: pending > 0,
      run: props.commit,
    },
    {
      offered: offered.cancel,
      testId: "cancel-import",
      label: "admin.imports.cancel",
      primary: false,
      held: false,
      run: props.cancel,
    },
    {
      offered: offered.rollback,
      testId: "rollback-preview",
      label: "admin.imports.rollbackPreview",
      primary: false,
      held: false,
      run: props.showPreview,
    },
  ];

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
        {steps
          .filter((step) => step.offered)
          .map((step) => (
            <button
              key={step.testId}
              type="button"
              className={`vx-button vx-button--${step.primary ? "primary" : "secondary"}`}
              data-testid={step.testId}
              disabled={busy || step.held}
              onClick={step.run}
            >
              {t(step.label)}
            </button>
          ))}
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
        <ImportRows rows={rows} decide={offered.decisions} busy={busy} resolve={props.resolve} />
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
