import { useCallback, useEffect, useState } from "react";
import type { Member } from "../../core/frame/member";
import { hasCapability } from "../../core/frame/member";
import { HOME } from "../../core/frame/routes";
import type { KnownRoute, Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import { ok, type Result } from "../../core/result";
import type { ApiSlice, ImportView, RollbackPreviewItem } from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead, type LoadState } from "../../core/ui/useScreenRead";
import { commitKey } from "./commitKey";
import { ImportBody } from "./ImportBody";
import { detailStateKey } from "./labels";

// A scan still running after the upload is looked at again a few times, then left to the person.
export const CHECK_POLLS = 8;
export const CHECK_INTERVAL_MS = 1500;

const itself = (view: ImportView) => view;

type Notice = { key: MessageKey; values?: Record<string, number> };

export interface ImportDetailScreenProps {
  api: ApiSlice<{
    teacherImports:
      | "importView"
      | "setMapping"
      | "dryRun"
      | "resolveRow"
      | "commit"
      | "cancel"
      | "rollbackPreview"
      | "rollback";
  }>;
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
