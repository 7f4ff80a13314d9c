import { useEffect, useId, useMemo, useRef, useState } from "react";
import type { ChangeEvent, FormEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field, type FieldControl } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import type { GalleryItem } from "../../core/service/catalogue/gallery";
import type { ClassLevel, Classroom } from "../../core/service/catalogue/records";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { chapterKeysOf, chapterLabel } from "../../shared/chapterLabels";
import { YOUTUBE_WATCH } from "../../shared/videoLinks";
import {
  checkFile,
  DESCRIPTION_MAX,
  formFromItem,
  formProblems,
  linkCheck,
  newForm,
  saveGallery,
  UPLOAD_LIMITS,
  withLevel,
  type GalleryForm,
  type SaveDeps,
  type SentFiles,
} from "./galleryForm";
import { LEVEL_NAMES, PROVIDER_KEYS } from "./labels";

const LINK_EXAMPLE = `${YOUTUBE_WATCH}?v=Tb7qL2xWm9E`;
const LEVELS: readonly ClassLevel[] = [11, 12];

export interface GalleryEditorProps {
  /** The item being edited; null for a new one. */
  item: GalleryItem | null;
  classrooms: readonly Classroom[];
  deps: Omit<SaveDeps, "isActive" | "onUploadProgress">;
  onSaved(item: GalleryItem, isNew: boolean): void;
  onCancel(): void;
}

/** Adds or edits one gallery video; the input stays put whatever the service answers. */
export function GalleryEditor({ item, classrooms, deps, onSaved, onCancel }: GalleryEditorProps) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const headingId = useId();
  const audienceErrorId = useId();
  const [form, setForm] = useState<GalleryForm>(() =>
    item ? formFromItem(item) : newForm(classrooms),
  );
  const [percent, setPercent] = useState<number | null>(null);
  const sent = useRef<SentFiles>({});
  const heading = useRef<HTMLHeadingElement>(null);
  // The editor takes the list's place: bring its heading into view and give it the focus.
  useEffect(() => heading.current?.focus(), []);
  const active = useRef(true);
  useEffect(() => {
    active.current = true;
    return () => {
      active.current = false;
    };
  }, []);

  const problems = useMemo(() => formProblems(form, item), [form, item]);
  const check = linkCheck(form.url);
  const levelRooms = classrooms.filter((c) => c.standard === form.classLevel);

  const edit = (change: Partial<GalleryForm>) => {
    if (runner.busy) return;
    setForm((current) => ({ ...current, ...change }));
  };

  const pick = (field: "videoFile" | "thumbnailFile") => (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0] ?? null;
    if (file) edit({ [field]: file });
  };

  // A file input hides inside its button; the field's label names the pair as a group.
  const fileChoice =
    (field: "videoFile" | "thumbnailFile", choose: string, testId: string) =>
    (control: FieldControl) => {
      const chosen = form[field];
      return (
        <div className="vx-cluster">
          <label className="vx-button vx-button--secondary vx-file-button">
            {choose}
            <input
              type="file"
              className="vx-visually-hidden"
              data-testid={testId}
              accept={UPLOAD_LIMITS[field === "videoFile" ? "video" : "thumbnail"].types.join(",")}
              aria-describedby={control["aria-describedby"]}
              disabled={runner.busy}
              onChange={pick(field)}
            />
          </label>
          {chosen ? (
            <span className="vx-muted vx-gallery-editor__file">
              {t("desktop.gallery.chosenFile", { name: chosen.name })}
            </span>
          ) : null}
        </div>
      );
    };

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (problems.length > 0) return;
    const outcome = await runner.run(async () => {
      const saved = await saveGallery(
        { ...deps, isActive: () => active.current, onUploadProgress: setPercent },
        form,
        item,
        sent.current,
      );
      sent.current = saved.sent;
      return saved.result;
    });
    setPercent(null);
    if (outcome?.ok) onSaved(outcome.value, item === null);
  };

  const videoCheck = form.videoFile ? checkFile(form.videoFile, "video") : null;
  const thumbCheck = form.thumbnailFile ? checkFile(form.thumbnailFile, "thumbnail") : null;
  const fileHint =
    item?.source === "upload" && !form.videoFile
      ? t("desktop.gallery.fileKeep")
      : t("desktop.gallery.fileHint");
  const titleTooLong = problems.includes("title") && form.title.trim() !== "";

  return (
    <form
      className="vx-card vx-stack vx-gallery-editor"
      aria-labelledby={headingId}
      data-testid="gallery-editor"
      onSubmit={save}
      noValidate
    >
      <h2 id={headingId} ref={heading} tabIndex={-1}>
        {item ? t("desktop.gallery.editTitle") : t("desktop.gallery.newTitle")}
      </h2>

      <fieldset className="vx-fieldset vx-stack-tight">
        <legend className="vx-field-label">{t("desktop.gallery.source")}</legend>
        <div className="vx-cluster">
          {(["link", "upload"] as const).map((source) => (
            <button
              key={source}
              type="button"
              className="vx-chip vx-filter-chip"
              data-testid={`gallery-source-${source}`}
              aria-pressed={form.source === source}
              onClick={() => edit({ source })}
            >
              {t(`desktop.gallery.source.${source}`)}
            </button>
          ))}
        </div>
      </fieldset>

      {form.source === "link" ? (
        <Field
          label={t("desktop.gallery.link")}
          messageTestId="gallery-link-check"
          live
          hint={
            check.kind === "ok"
              ? t("desktop.gallery.linkOk", { provider: t(PROVIDER_KEYS[check.provider]) })
              : t("desktop.gallery.linkHint")
          }
          error={
            check.kind === "problem" ? t(`desktop.gallery.linkProblem.${check.problem}`) : undefined
          }
        >
          {(control) => (
            <input
              {...control}
              type="url"
              data-testid="gallery-link"
              placeholder={LINK_EXAMPLE}
              autoComplete="off"
              spellCheck={false}
              value={form.url}
              readOnly={runner.busy}
              onChange={(e) => edit({ url: e.target.value })}
            />
          )}
        </Field>
      ) : (
        <Field
          label={t("desktop.gallery.file")}
          group
          messageTestId="gallery-file-hint"
          hint={fileHint}
          error={videoCheck ? t("desktop.gallery.fileBad") : undefined}
        >
          {fileChoice("videoFile", t("desktop.gallery.chooseVideo"), "gallery-file")}
        </Field>
      )}

      <Field
        label={t("desktop.gallery.thumb")}
        group
        messageTestId="gallery-thumb-hint"
        hint={t("desktop.gallery.thumbHint")}
        error={thumbCheck ? t("desktop.gallery.thumbBad") : undefined}
      >
        {fileChoice("thumbnailFile", t("desktop.gallery.chooseImage"), "gallery-thumb")}
      </Field>

      <Field
        label={t("desktop.gallery.fieldTitle")}
        error={titleTooLong ? t("desktop.gallery.titleTooLong") : undefined}
      >
        {(control) => (
          <input
            {...control}
            data-testid="gallery-title"
            autoComplete="off"
            value={form.title}
            readOnly={runner.busy}
            onChange={(e) => edit({ title: e.target.value })}
          />
        )}
      </Field>

      <Field
        label={t("desktop.gallery.description")}
        error={
          problems.includes("description") ? t("desktop.gallery.descriptionTooLong") : undefined
        }
      >
        {(control) => (
          <textarea
            {...control}
            rows={4}
            maxLength={DESCRIPTION_MAX}
            value={form.description}
            readOnly={runner.busy}
            data-testid="gallery-description"
            onChange={(e) => edit({ description: e.target.value })}
          />
        )}
      </Field>

      <fieldset className="vx-fieldset vx-stack-tight">
        <legend className="vx-field-label">{t("desktop.gallery.audience")}</legend>
        <div className="vx-cluster">
          {LEVELS.map((level) => (
            <button
              key={level}
              type="button"
              className="vx-chip vx-filter-chip"
              data-testid={`gallery-level-${level}`}
              aria-pressed={form.classLevel === level}
              onClick={() => edit(withLevel(form, level))}
            >
              {t("desktop.gallery.level", { level: LEVEL_NAMES[level] })}
            </button>
          ))}
        </div>
        <Field label={t("desktop.gallery.chapter")}>
          {(control) => (
            <select
              {...control}
              data-testid="gallery-chapter"
              value={form.chapterKey ?? ""}
              disabled={runner.busy}
              onChange={(e) => edit({ chapterKey: e.target.value === "" ? null : e.target.value })}
            >
              <option value="">{t("desktop.gallery.noChapter")}</option>
              {chapterKeysOf(form.classLevel).map((key) => (
                <option key={key} value={key}>
                  {chapterLabel(key)}
                </option>
              ))}
            </select>
          )}
        </Field>
        {levelRooms.length > 0 ? (
          <div className="vx-cluster" data-testid="gallery-classrooms">
            {levelRooms.map((room) => (
              <label key={room.id} className="vx-choice">
                <input
                  type="checkbox"
                  data-testid={`gallery-classroom-${room.id}`}
                  checked={form.audienceClassroomIds.includes(room.id)}
                  disabled={runner.busy}
                  onChange={(e) =>
                    edit({
                      audienceClassroomIds: e.target.checked
                        ? [...form.audienceClassroomIds, room.id]
                        : form.audienceClassroomIds.filter((id) => id !== room.id),
                    })
                  }
                />
                {room.name}
              </label>
            ))}
          </div>
        ) : null}
        <p className="vx-field-hint">{t("desktop.gallery.audienceHint")}</p>
        {problems.includes("audience") ? (
          <p className="vx-field-error" id={audienceErrorId} role="alert">
            {t("desktop.gallery.audienceTooMany")}
          </p>
        ) : null}
      </fieldset>

      <ActionErrorNotice error={runner.error} />
      <FormActions
        submit={
          percent !== null
            ? t("desktop.gallery.uploading", { percent })
            : item
              ? t("desktop.gallery.saveChanges")
              : t("desktop.gallery.saveDraft")
        }
        testId="gallery-save"
        ready={problems.length === 0}
        busy={runner.busy}
        onCancel={onCancel}
        cancelTestId="gallery-cancel"
      />
      <p className="vx-muted">{t("desktop.gallery.draftNote")}</p>
    </form>
  );
}
