// Sprites: what looks the same wherever it is drawn, drawn once into a
// bitmap and copied from then on. A ball's body with its gradients, surface
// and highlight costs a dozen gradient fills; its copy costs one blend.
//
// Each sprite is drawn with its anchor (a ball's or shadow's centre, a
// bubble's corner) on a whole device pixel, and copied to the whole device
// pixel nearest to where it goes: there it is the very picture that drawing
// it in place would give. Between pixels it would have to be filtered, at
// six times the cost of a copy and with a softer edge; a ball a quarter of
// a stage pixel off its place (at twice the pixel density) cannot be seen.
import { shownTempo } from '../scales';
import { drawFocusRing, focusReach } from './ball';
import { BUBBLE_HEIGHT, BUBBLE_WIDTH, drawBubbleAt } from './bubble';
import { contactDisc, drawContactPart, type ContactPart, type Disc } from './contact';
import { drawMaterialBall } from './material-ball';
import { SHADOW_DROP, SHADOW_HALF_HEIGHT, SHADOW_HALF_WIDTH, drawShadow } from './shadow';
import { resizeSurface, type Surface, type SurfaceFactory } from './surface';

// Room around a drawing for its anti-aliased edge, in device pixels.
const EDGE = 2;
// Bubbles whose text changes while a ball is pulled make a new sprite per
// tempo; the most recent ones are kept.
const MAX_BUBBLES = 48;
const MAX_BODIES = 64;
// The direction from a shaded ball to the one that shades it, in steps of
// 2.8 degrees: the shading of a ball of radius 40 moves by two thirds of a
// pixel at most. Balls swinging past each other sweep through many
// directions every second; all of them are kept, three parts each, so
// that no frame has to draw one again.
export const CONTACT_DIRECTIONS = 128;
const MAX_CONTACTS = 3 * CONTACT_DIRECTIONS;

export interface Sprite {
  readonly surface: Surface;
  // The device pixel of the sprite that goes on the drawing's anchor.
  readonly originX: number;
  readonly originY: number;
}

// A bounded set of sprites by key, the least recently used let go first.
// The bitmap of one let go is drawn over for the next, so that a set whose
// sprites keep changing makes no garbage for the collector to find.
class SpriteCache {
  private readonly sprites = new Map<string, Sprite>();

  constructor(
    private readonly max: number,
    private readonly makeSurface: SurfaceFactory,
  ) {}

  /** The sprite of `key`, if it is kept; it becomes the most recently used. */
  find(key: string): Sprite | undefined {
    const sprite = this.sprites.get(key);
    if (sprite) {
      // Most recently used last, so the oldest is the one let go.
      this.sprites.delete(key);
      this.sprites.set(key, sprite);
    }
    return sprite;
  }

  /**
   * Draws the sprite of `key` with `draw` on a bitmap of the given size
   * whose transform scales by `scale` and puts (0, 0) on the device pixel
   * (originX, originY), and keeps it.
   */
  add(
    key: string,
    width: number,
    height: number,
    originX: number,
    originY: number,
    scale: number,
    draw: (ctx: CanvasRenderingContext2D) => void,
  ): Sprite {
    let surface: Surface;
    if (this.sprites.size >= this.max) {
      const [oldest, old] = this.sprites.entries().next().value as [string, Sprite];
      this.sprites.delete(oldest);
      surface = old.surface;
      resizeSurface(surface, width, height);
    } else {
      surface = this.makeSurface(width, height, false);
    }
    const ctx = surface.ctx;
    ctx.save();
    ctx.setTransform(scale, 0, 0, scale, originX, originY);
    draw(ctx);
    ctx.restore();
    const sprite = { surface, originX, originY };
    this.sprites.set(key, sprite);
    return sprite;
  }

  release(): void {
    for (const sprite of this.sprites.values()) resizeSurface(sprite.surface, 0, 0);
    this.sprites.clear();
  }
}

export class Sprites {
  private readonly bodies: SpriteCache;
  private readonly shadows: SpriteCache;
  private readonly rings: SpriteCache;
  private readonly bubbles: SpriteCache;
  private readonly contacts: SpriteCache;
  private readonly disc: Disc = { x: 0, y: 0, r: 0 };

  constructor(makeSurface: SurfaceFactory) {
    this.bodies = new SpriteCache(MAX_BODIES, makeSurface);
    this.shadows = new SpriteCache(MAX_BODIES, makeSurface);
    this.rings = new SpriteCache(MAX_BODIES, makeSurface);
    this.bubbles = new SpriteCache(MAX_BUBBLES, makeSurface);
    this.contacts = new SpriteCache(MAX_CONTACTS, makeSurface);
  }

  /** A ball's body of `material` and `radius`, anchored at its centre. */
  body(material: number, radius: number, scale: number): Sprite {
    const key = material + ':' + radius + ':' + scale;
    const kept = this.bodies.find(key);
    if (kept) return kept;
    const half = Math.ceil(radius * scale) + EDGE;
    return this.bodies.add(key, 2 * half, 2 * half, half, half, scale, (ctx) =>
      drawMaterialBall(ctx, 0, 0, radius, material),
    );
  }

  /** The shadow of a ball of `radius`, anchored at the shadow's centre. */
  shadow(radius: number, scale: number): Sprite {
    const key = radius + ':' + scale;
    const kept = this.shadows.find(key);
    if (kept) return kept;
    const halfW = Math.ceil(SHADOW_HALF_WIDTH * radius * scale) + EDGE;
    const halfH = Math.ceil(SHADOW_HALF_HEIGHT * radius * scale) + EDGE;
    return this.shadows.add(key, 2 * halfW, 2 * halfH, halfW, halfH, scale, (ctx) =>
      drawShadow(ctx, 0, -SHADOW_DROP * radius, radius),
    );
  }

  /** The focus ring around a ball of `radius`, anchored at the ball's centre. */
  focusRing(radius: number, scale: number): Sprite {
    const key = radius + ':' + scale;
    const kept = this.rings.find(key);
    if (kept) return kept;
    const half = Math.ceil(focusReach(radius) * scale) + EDGE;
    return this.rings.add(key, 2 * half, 2 * half, half, half, scale, (ctx) =>
      drawFocusRing(ctx, 0, 0, radius),
    );
  }

  /** A tempo bubble with its texts, anchored at its top-left corner. */
  bubble(bpm: number, detail: string, scale: number): Sprite {
    const tempo = shownTempo(bpm);
    const key = tempo + '|' + detail + '|' + scale;
    const kept = this.bubbles.find(key);
    if (kept) return kept;
    const width = Math.ceil(BUBBLE_WIDTH * scale) + 2 * EDGE;
    const height = Math.ceil(BUBBLE_HEIGHT * scale) + 2 * EDGE;
    return this.bubbles.add(key, width, height, EDGE, EDGE, scale, (ctx) =>
      drawBubbleAt(ctx, 0, 0, bpm, detail),
    );
  }

  /**
   * One part of the shading of a ball of radius rn by a neighbour of
   * radius ro in direction step `direction` (of CONTACT_DIRECTIONS),
   * clipped to the shaded ball and anchored at its centre.
   */
  contact(part: ContactPart, rn: number, ro: number, direction: number, scale: number): Sprite {
    const key = part + ':' + rn + ':' + ro + ':' + direction + ':' + scale;
    const kept = this.contacts.find(key);
    if (kept) return kept;
    const angle = (2 * Math.PI * direction) / CONTACT_DIRECTIONS;
    const ux = Math.cos(angle);
    const uy = Math.sin(angle);
    const d = contactDisc(part, rn, ro, ux, uy, this.disc);
    // The part's disc within the ball's box, in whole device pixels.
    const x0 = Math.floor(Math.max(d.x - d.r, -rn) * scale) - EDGE;
    const y0 = Math.floor(Math.max(d.y - d.r, -rn) * scale) - EDGE;
    const x1 = Math.ceil(Math.min(d.x + d.r, rn) * scale) + EDGE;
    const y1 = Math.ceil(Math.min(d.y + d.r, rn) * scale) + EDGE;
    return this.contacts.add(key, x1 - x0, y1 - y0, -x0, -y0, scale, (ctx) => {
      ctx.beginPath();
      ctx.arc(0, 0, rn, 0, 2 * Math.PI);
      ctx.clip();
      drawContactPart(ctx, part, 0, 0, rn, ro, ux, uy);
    });
  }

  /** Lets every sprite go; they are drawn again as they are needed. */
  release(): void {
    for (const cache of [this.bodies, this.shadows, this.rings, this.bubbles, this.contacts]) {
      cache.release();
    }
  }
}

/**
 * Copies a sprite so that its anchor lands on the device pixel nearest to
 * (x, y); the context's transform must be the identity.
 */
export function blit(ctx: CanvasRenderingContext2D, sprite: Sprite, x: number, y: number): void {
  ctx.drawImage(
    sprite.surface.canvas,
    Math.round(x) - sprite.originX,
    Math.round(y) - sprite.originY,
  );
}
