import { useId, useMemo, useState } from "react";
import type { ComponentProps, ReactNode } from "react";
import type { ImageLoader } from "../../core/boot/appDeps";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember, type Member } from "../../core/frame/member";
import type { MessageKey } from "../../core/i18n/catalog";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { ApiSlice, MediaSlice, Uploader } from "../../core/service";
import type { GalleryItem } from "../../core/service/catalogue/gallery";
import type { ClassLevel, Classroom } from "../../core/service/catalogue/records";
import { ok, type Failure, type Result } from "../../core/result";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { GalleryCard, type CardAction } from "./GalleryCard";
import { GalleryEditor } from "./GalleryEditor";
import { currentClassrooms } from "./galleryForm";
import { LEVEL_NAMES } from "./labels";
import "./gallery.css";

export interface GalleryDeps {
  media: MediaSlice<{
    gallery: "list" | "get" | "grantUpload" | "create" | "update" | "remove" | "setVisibility";
    profile: "get";
  }>;
  // The teacher reads classrooms through the teacher group, the admin through hers.
  api: ApiSlice<{ teacher: "classrooms"; schoolAdmin: "classrooms" }>;
  uploader: Uploader;
  images: ImageLoader;
  now(): number;
}

type ClassroomsDeps = Pick<GalleryDeps, "api" | "media">;

/** The classrooms an audience can name, by the member's role; this year's when the school says. */
async function audienceClassrooms(
  deps: ClassroomsDeps,
  role: Member["role"],
  schoolId: string,
): Promise<Result<Classroom[]>> {
  const [rooms, profile] = await Promise.all([
    role === "school_admin"
      ? deps.api.schoolAdmin.classrooms(schoolId)
      : deps.api.teacher.classrooms(schoolId),
    deps.media.profile.get(schoolId),
  ]);
  if (!rooms.ok) return rooms;
  const year = profile.ok ? profile.value.currentAcademicYearId : null;
  return ok(currentClassrooms(rooms.value, year));
}

interface GalleryData {
  items: GalleryItem[];
  classrooms: Classroom[];
}

// An item is edited as the service holds it, read afresh: the list's copy carries no playback,
// so no link to start the editor from.
type Editing = { itemId: string | null } | null;

const TOASTS: Record<CardAction, MessageKey> = {
  publish: "desktop.gallery.publishedToast",
  unpublish: "desktop.gallery.unpublishedToast",
  delete: "desktop.gallery.deleted",
};

function Section({
  name,
  testId,
  items,
  children,
}: {
  name: MessageKey;
  testId: string;
  items: readonly GalleryItem[];
  children: (item: GalleryItem) => ReactNode;
}) {
  const { t } = useI18n();
  const headingId = useId();
  if (items.length === 0) return null;
  return (
    <section className="vx-stack" aria-labelledby={headingId} data-testid={testId}>
      <h2 id={headingId}>
        {t("desktop.gallery.sectionHeading", { name: t(name), count: items.length })}
      </h2>
      <div className="vx-gallery-grid">{items.map(children)}</div>
    </section>
  );
}

function GalleryList({
  data,
  deps,
  schoolId,
  level,
  onLevel,
  onEdit,
  onDone,
  onReload,
}: {
  data: GalleryData;
  level: ClassLevel | null;
  onLevel(level: ClassLevel | null): void;
  deps: GalleryDeps;
  schoolId: string;
  onEdit(item: GalleryItem): void;
  onDone(toast: MessageKey): void;
  onReload(): void;
}) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const filterId = useId();
  const [errors, setErrors] = useState<Readonly<Record<string, Failure>>>({});

  if (data.items.length === 0) {
    return (
      <div className="vx-card vx-stack-tight" data-testid="gallery-empty">
        <h2>{t("desktop.gallery.empty")}</h2>
        <p className="vx-muted">{t("desktop.gallery.emptyBody")}</p>
      </div>
    );
  }

  const shown = data.items.filter((item) => level === null || item.classLevel === level);
  const drafts = shown.filter((item) => item.visibility !== "published");
  const published = shown.filter((item) => item.visibility === "published");

  const act = async (item: GalleryItem, action: CardAction) => {
    const revision = item.revision ?? 0;
    const outcome = await runner.run<unknown>(() =>
      action === "delete"
        ? deps.media.gallery.remove(schoolId, item.id, revision)
        : deps.media.gallery
            .setVisibility(
              schoolId,
              item.id,
              action === "publish" ? "published" : "draft",
              revision,
            )
            .then((result) => (result.ok ? ok(null) : result)),
    );
    if (!outcome) return;
    if (outcome.ok) onDone(TOASTS[action]);
    else setErrors((current) => ({ ...current, [item.id]: outcome.error }));
  };

  const card = (item: GalleryItem) => (
    <GalleryCard
      key={item.id}
      item={item}
      images={deps.images}
      busy={runner.busy}
      error={errors[item.id] ?? null}
      onEdit={() => onEdit(item)}
      onAction={(action) => act(item, action)}
      onReload={onReload}
    />
  );

  const levels: (ClassLevel | null)[] = [null, 11, 12];
  return (
    <div className="vx-stack">
      <div className="vx-cluster" role="group" aria-labelledby={filterId}>
        <span id={filterId} className="vx-field-label">
          {t("desktop.gallery.filterTitle")}
        </span>
        {levels.map((choice) => (
          <button
            key={choice ?? "all"}
            type="button"
            className="vx-chip vx-filter-chip"
            data-testid={`gallery-filter-${choice ?? "all"}`}
            aria-pressed={level === choice}
            onClick={() => onLevel(choice)}
          >
            {choice === null
              ? t("desktop.gallery.allClasses")
              : t("desktop.gallery.level", { level: LEVEL_NAMES[choice] })}
          </button>
        ))}
      </div>
      {shown.length === 0 ? (
        <p className="vx-muted" data-testid="gallery-filter-empty">
          {t("desktop.gallery.filterEmpty")}
        </p>
      ) : null}
      <Section name="desktop.gallery.drafts" testId="gallery-drafts" items={drafts}>
        {card}
      </Section>
      <Section name="desktop.gallery.published" testId="gallery-published" items={published}>
        {card}
      </Section>
    </div>
  );
}

interface ItemEditorProps {
  classrooms: readonly Classroom[];
  deps: ComponentProps<typeof GalleryEditor>["deps"];
  onSaved(isNew: boolean): void;
  onCancel(): void;
}

/** The editor of a video already in the gallery, once it is read from the service. */
function ReadItemEditor({
  read,
  ...props
}: ItemEditorProps & { read(): Promise<Result<GalleryItem>> }) {
  const { t } = useI18n();
  const item = useScreenRead(read, []);
  return (
    <>
      <ScreenReadView state={item.state} reload={item.reload}>
        {(value) => (
          <GalleryEditor
            item={value}
            classrooms={props.classrooms}
            deps={props.deps}
            onSaved={(_, isNew) => props.onSaved(isNew)}
            onCancel={props.onCancel}
          />
        )}
      </ScreenReadView>
      {item.state.kind === "ready" ? null : (
        <div>
          <button type="button" className="vx-button vx-button--secondary" onClick={props.onCancel}>
            {t("desktop.common.cancel")}
          </button>
        </div>
      )}
    </>
  );
}

/** The school's video gallery for teachers and school admins: curate, publish, see the totals. */
export function GalleryView({
  deps,
  schoolId,
  role,
}: {
  deps: GalleryDeps;
  schoolId: string;
  role: Member["role"];
}) {
  const { t } = useI18n();
  const [editing, setEditing] = useState<Editing>(null);
  const [toast, setToast] = useState<MessageKey | null>(null);
  const [level, setLevel] = useState<ClassLevel | null>(null);
  const read = useScreenRead<GalleryData>(async () => {
    const [items, classrooms] = await Promise.all([
      deps.media.gallery.list(schoolId),
      audienceClassrooms(deps, role, schoolId),
    ]);
    if (!items.ok) return items;
    // The editor can do without classrooms: the level alone still reaches the students.
    return ok({ items: items.value, classrooms: classrooms.ok ? classrooms.value : [] });
  }, [deps, schoolId, role]);

  const saveDeps = useMemo(
    () => ({ schoolId, media: deps.media, put: deps.uploader.put, now: deps.now }),
    [deps, schoolId],
  );

  const cancel = () => {
    // The list is read again: the item may have changed while it was open.
    setEditing(null);
    read.reload();
  };

  const done = (message: MessageKey) => {
    setEditing(null);
    setToast(message);
    read.reload();
  };

  return (
    <section className="vx-page vx-stack" data-testid="gallery">
      <header className="vx-gallery-head">
        <div>
          <p className="vx-muted vx-gallery-head__eyebrow">{t("desktop.gallery.eyebrow")}</p>
          <h1>{t("desktop.gallery.title")}</h1>
        </div>
        {editing === null ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="gallery-add"
            onClick={() => {
              setToast(null);
              setEditing({ itemId: null });
            }}
          >
            {t("desktop.gallery.add")}
          </button>
        ) : null}
      </header>
      <div role="status" aria-live="polite">
        {toast !== null ? (
          <p className="vx-notice vx-notice--success" data-testid="gallery-toast">
            {t(toast)}
          </p>
        ) : null}
      </div>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(data) =>
          editing !== null ? (
            editing.itemId === null ? (
              <GalleryEditor
                item={null}
                classrooms={data.classrooms}
                deps={saveDeps}
                onSaved={() => done("desktop.gallery.saved")}
                onCancel={cancel}
              />
            ) : (
              <ReadItemEditor
                key={editing.itemId}
                read={() => deps.media.gallery.get(schoolId, editing.itemId!)}
                classrooms={data.classrooms}
                deps={saveDeps}
                onSaved={() => done("desktop.gallery.updated")}
                onCancel={cancel}
              />
            )
          ) : (
            <GalleryList
              data={data}
              deps={deps}
              schoolId={schoolId}
              level={level}
              onLevel={setLevel}
              onEdit={(item) => {
                setToast(null);
                setEditing({ itemId: item.id });
              }}
              onDone={(message) => {
                setToast(message);
                read.reload();
              }}
              onReload={read.reload}
            />
          )
        }
      </ScreenReadView>
    </section>
  );
}

/** Route `gallery`, for teachers and school admins alike. */
export function GalleryScreen() {
  const { api, media, images, now } = useAppDeps();
  const member = useMember();
  const deps = useMemo<GalleryDeps>(
    () => ({ api, media, uploader: media.uploader, images, now }),
    [api, media, images, now],
  );
  return <GalleryView deps={deps} schoolId={member.schoolId} role={member.role} />;
}
